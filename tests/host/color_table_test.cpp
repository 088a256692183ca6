/*
 * Checks how MakeColorTable turns each three-byte palette entry into a 32-bit pixel, placing red,
 * green, blue and alpha in the bytes that ColorComponentPositions names, with index 255
 * transparent.
 */
#include "host/color_table.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

TEST(ColorTable, PixelsInTheFramesComponentOrder)
{
	Palette palette{};
	palette[3 * 7 + 0] = 0x11;
	palette[3 * 7 + 1] = 0x22;
	palette[3 * 7 + 2] = 0x33;
	palette[3 * 255 + 0] = 0x44;
	palette[3 * 255 + 1] = 0x55;
	palette[3 * 255 + 2] = 0x66;

	// Positions 0, 1, 2, 3 put red in the low byte, so index 7 has bytes 11 22 33 FF and reads as
	// 0xFF332211.
	const auto rgba = MakeColorTable(palette, ColorComponentPositions{0, 1, 2, 3});
	EXPECT_EQ((*rgba)[7], 0xFF332211u);
	EXPECT_EQ((*rgba)[0], 0xFF000000u);
	EXPECT_EQ((*rgba)[255], 0x00665544u) << "the transparent index has no alpha";

	const auto argb = MakeColorTable(palette, ColorComponentPositions{2, 1, 0, 3});
	EXPECT_EQ((*argb)[7], 0xFF112233u);

	// Alpha sharing blue's byte (unknown colour order): alpha is written last.
	const auto shared = MakeColorTable(palette, ColorComponentPositions{0, 1, 2, 2});
	EXPECT_EQ((*shared)[7], 0x00FF2211u);
	EXPECT_EQ((*shared)[255], 0x00005544u);
}

} // namespace

} // namespace Varkhold
