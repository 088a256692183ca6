#pragma once

#include <cstdint>
#include <vector>

namespace Varkhold
{

// Frames of equal size, one after another, each row by row from the top; 255 is transparent.
struct Sprite
{
	uint32_t frame_width = 0;
	uint32_t frame_height = 0;
	uint32_t frames_count = 0;
	std::vector<uint8_t> data;
};

} // namespace Varkhold
