#pragma once

#include "sample_data/model_files.h"

#include <cstdint>
#include <vector>

namespace Varkhold::SampleData
{

enum class SpriteLook
{
	burst,  // a disc that grows and fades
	sparks, // a few bright dots
	puff,   // a soft grey cloud
	drops,  // small drops of the ramp's colour
	flame,  // a flickering flame, taller than wide
	plant,  // a still plant with leaves left of its stem
};

// A sprite file of the look, in the colours of one palette ramp.
std::vector<uint8_t> MakeSpriteFile(SpriteLook look, uint8_t ramp, int size, int frame_count);

} // namespace Varkhold::SampleData
