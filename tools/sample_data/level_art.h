#pragma once

#include "sample_data/image.h"

#include <cstdint>
#include <vector>

namespace Varkhold::SampleData
{

class ArchiveBuilder;

enum class WallLook
{
	stone,
	brick,
	panel,
	grate, // see-through: transparent holes
	door,
	slab,
	target,
};

// 128 x 128 wall pictures (the renderers need a width dividing 128 and 128 rows).
Image MakeWallTexture(WallLook look);
Image MakeSkyPicture();
// 64 x 64 floor and ceiling textures.
std::vector<uint8_t> MakeFloorTexture(unsigned look);

// Wall and sky pictures and the level objects shared by the levels (their
// archive names are unique, so every level may list them).
void AddLevelArt(ArchiveBuilder& archive);

} // namespace Varkhold::SampleData
