#pragma once

#include <cstdint>
#include <optional>

namespace Varkhold
{

// Byte position (0-3) of each colour component inside one 32-bit pixel.
struct ColorComponentPositions
{
	uint8_t red = 0;
	uint8_t green = 1;
	uint8_t blue = 2;
	uint8_t alpha = 3;
};

// The positions of a 32-bit pixel format from its component masks. Nothing when red,
// green or blue is not one whole byte of its own; an alpha that is not takes the remaining byte.
std::optional<ColorComponentPositions> ComponentPositionsFromMasks(
	uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask, uint32_t alpha_mask);

} // namespace Varkhold
