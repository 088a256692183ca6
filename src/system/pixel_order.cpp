/*
 * Works out where red, green, blue and alpha sit in a 32-bit pixel from the format's masks. Only
 * masks that each cover one whole byte, with a different byte for each colour, are accepted.
 */
#include "system/pixel_order.h"

namespace Varkhold
{

namespace
{

std::optional<uint8_t> BytePosition(uint32_t mask)
{
	switch (mask)
	{
	case 0x000000FFu:
		return 0;
	case 0x0000FF00u:
		return 1;
	case 0x00FF0000u:
		return 2;
	case 0xFF000000u:
		return 3;
	default:
		return std::nullopt;
	}
}

} // namespace

std::optional<ColorComponentPositions> ComponentPositionsFromMasks(
	uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask, uint32_t alpha_mask)
{
	const std::optional<uint8_t> red = BytePosition(red_mask);
	const std::optional<uint8_t> green = BytePosition(green_mask);
	const std::optional<uint8_t> blue = BytePosition(blue_mask);
	if (!red || !green || !blue || *red == *green || *red == *blue || *green == *blue)
		return std::nullopt;

	ColorComponentPositions positions;
	positions.red = *red;
	positions.green = *green;
	positions.blue = *blue;
	const std::optional<uint8_t> alpha = BytePosition(alpha_mask);
	// The positions 0 to 3 add up to 6, so red 2, green 1 and blue 0 leave 6 - 3 = 3 for alpha.
	positions.alpha = alpha ? *alpha : uint8_t(6 - *red - *green - *blue);
	return positions;
}

} // namespace Varkhold
