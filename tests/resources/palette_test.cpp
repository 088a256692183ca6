/*
 * Checks LoadPalette against a palette file packed as DRASK2.PAL into a test archive. 6-bit file
 * colours must become fixed, boosted 8-bit values, and a short or empty file must still fill the
 * whole palette. The expected values are exact numbers, so any change to the boost shows up here
 * as mismatches.
 */
#include "resources/palette.h"
#include "resources/vfs.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

// One colour: three 6-bit components as stored, and the three bytes the loader must give. Greys
// show the plain scale, four times the file value (32 to 128, 63 to 252).
struct ColorCase
{
	uint8_t file[3];
	uint8_t expected[3];
};

// 6-bit file colours and their boosted 8-bit values.
const ColorCase c_color_cases[] = {
	{{63, 0, 0}, {255, 0, 0}}, // red 302.4 clamped, the others -25.2 clamped to 0
	{{32, 32, 32}, {128, 128, 128}}, // greys stay grey
	{{10, 20, 30}, {28, 80, 132}},
	{{0, 63, 1}, {0, 255, 0}},
	{{64, 64, 64}, {0, 0, 0}}, // 256 wraps to 0 in 8 bits
	{{63, 63, 63}, {252, 252, 252}},
	{{40, 30, 20}, {172, 120, 68}},
};

// Rewrites DRK.BIN in the working directory on every call and opens it, so only the latest palette
// is visible.
Vfs MakeVfsWithPalette(const FileContent& palette)
{
	WriteFile("DRK.BIN", MakeArchive({{"DRASK2.PAL", palette}}));
	return Vfs("DRK.BIN", nullptr);
}

} // namespace

TEST(PaletteTest, BoostsSaturationExactly)
{
	// Colour 0 stays (0, 0, 0), so palette[0] must come out 0.
	FileContent file(768, 0);
	for (size_t i = 0; i < std::size(c_color_cases); ++i)
		std::copy_n(c_color_cases[i].file, 3, file.begin() + i * 3 + 3); // from colour 1 on
	file.resize(800, 0x3F); // bytes past 768 are ignored
	Palette palette{};
	LogCapture log;
	LoadPalette(MakeVfsWithPalette(file), palette);

	EXPECT_EQ(log.Warnings(), 0u);
	EXPECT_EQ(palette[0], 0);
	for (size_t i = 0; i < std::size(c_color_cases); ++i)
		for (int c = 0; c < 3; ++c)
			EXPECT_EQ(palette[(i + 1) * 3 + c], c_color_cases[i].expected[c]) << "case " << i << " component " << c;
}

TEST(PaletteTest, ShortOrMissingFileGivesBlackAndAWarning)
{
	Palette palette;
	// Filled with 7 so the test can show that entries the short file does not cover are
	// overwritten with 0.
	palette.fill(7);
	LogCapture log;
	// Four bytes: colour 0 is a full grey (32, 32, 32), colour 1 has only its red 63, and its
	// missing components read as 0.
	LoadPalette(MakeVfsWithPalette({32, 32, 32, 63}), palette);
	EXPECT_EQ(log.Warnings(), 1u);
	EXPECT_EQ(palette[0], 128);
	EXPECT_EQ(palette[2], 128);
	EXPECT_EQ(palette[3], 255); // (63, 0, 0)
	EXPECT_EQ(palette[4], 0);
	EXPECT_EQ(palette[767], 0);

	const Vfs empty = MakeVfsWithPalette({});
	// An empty file leaves every entry 0, including those the previous load set.
	LoadPalette(empty, palette);
	EXPECT_EQ(palette, Palette{});
}

} // namespace Varkhold
