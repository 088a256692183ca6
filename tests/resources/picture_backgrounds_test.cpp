/*
 * Builds CEL pictures whose pixel values reveal their source position, then checks the console and
 * briefbar backgrounds built from them. ExpectedConsolePixel models the console tiling separately:
 * fixed frame edges plus a repeated middle. Each output pixel can then be compared with the source
 * pixel it should copy. The briefbar tests check that BRIFBAR is centred over a tiled GROUND, that
 * it is clipped, and what happens when pictures are missing or too small. Each test rewrites
 * DRK.BIN and opens a Vfs on it.
 */
#include "resources/picture_backgrounds.h"
#include "resources/vfs.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

// CONSOLE.CEL 105 x 22: the frame is columns 94 to 104, with a middle 2 wide
// (98, 99) and 2 high (rows 4, 5). Every frame pixel is unique and not 0.
constexpr int c_console_width = 105;
constexpr int c_console_height = 22;

// Pixels left of column 94 are 0. A frame pixel is 1 + (x - 94) + 11 * y, running from 1 at (94,
// 0) to 1 + 10 + 231 = 242 at (104, 21), so every value fits a byte and names one position.
uint8_t ConsolePixel(int x, int y)
{
	return x < 94 ? 0 : uint8_t(1 + (x - 94) + 11 * y);
}

FileContent MakeConsoleCel()
{
	FileContent pixels;
	for (int y = 0; y < c_console_height; ++y)
		for (int x = 0; x < c_console_width; ++x)
			pixels.push_back(ConsolePixel(x, y));
	return MakeCel(c_console_width, c_console_height, pixels);
}

// Where an output pixel comes from: edges are fixed, the middle repeats.
uint8_t ExpectedConsolePixel(int x, int y, int w, int h)
{
	// Output columns 0-3 copy source columns 94-97, the last 5 output columns copy 100-104, and
	// the columns between alternate 98 and 99. For width 15, x = 10 is the first right-edge column
	// and reads 100.
	const int sx = x < 4 ? 94 + x : x >= w - 5 ? c_console_width - 5 + (x - (w - 5)) : 98 + (x - 4) % 2;
	// Rows 0-3 are copied as they are, the last 16 output rows copy source rows 6-21, and the rows
	// between alternate 4 and 5. Height 20 = 4 + 16 leaves no repeated row.
	const int sy = y < 4 ? y : y >= h - 16 ? c_console_height - 16 + (y - (h - 16)) : 4 + (y - 4) % 2;
	return ConsolePixel(sx, sy);
}

} // namespace

TEST(PictureBackgroundsTest, ConsoleBackgroundTilesTheFrame)
{
	WriteFile("DRK.BIN", MakeArchive({{"CONSOLE.CEL", MakeConsoleCel()}}));
	const Vfs vfs("DRK.BIN", nullptr);
	// Width 9 and height 20 are exactly the fixed edges with no middle; the other sizes repeat the
	// middle an odd or an even number of times.
	const PictureSize sizes[] = {{15, 27}, {9, 20}, {9, 31}, {40, 20}, {12, 23}};
	for (const PictureSize size : sizes)
	{
		std::vector<uint8_t> out;
		CreateConsoleBackground(size, vfs, out);
		ASSERT_EQ(out.size(), size_t(size.width) * size.height);
		for (int y = 0; y < int(size.height); ++y)
			for (int x = 0; x < int(size.width); ++x)
				ASSERT_EQ(out[y * size.width + x], ExpectedConsolePixel(x, y, size.width, size.height))
					<< size.width << "x" << size.height << " at " << x << "," << y;
	}

	Palette palette{};
	palette[0] = 5;
	std::vector<uint8_t> rgba;
	CreateConsoleBackgroundRGBA({9, 20}, vfs, palette, rgba);
	ASSERT_EQ(rgba.size(), 9u * 20u * 4u);
	// Only the alpha bytes are checked: every texel must be opaque.
	for (size_t i = 3; i < rgba.size(); i += 4)
		ASSERT_EQ(rgba[i], 255);
}

TEST(PictureBackgroundsTest, ConsoleBackgroundSurvivesSmallSizesAndPictures)
{
	WriteFile("DRK.BIN", MakeArchive({{"CONSOLE.CEL", MakeConsoleCel()}, {"SMALL.CEL", MakeCel(103, 20, FileContent(103 * 20, 1))}}));
	const Vfs vfs("DRK.BIN", nullptr);
	// Sizes smaller than the fixed edges, or zero, must still give exactly width x height bytes.
	for (const PictureSize size : {PictureSize{3, 5}, PictureSize{0, 0}, PictureSize{1, 100}, PictureSize{100, 1}})
	{
		std::vector<uint8_t> out;
		CreateConsoleBackground(size, vfs, out);
		EXPECT_EQ(out.size(), size_t(size.width) * size.height);
	}

	// A picture too small to tile (or none at all) gives index 0 and a warning, not an endless loop.
	for (const char* name : {"SMALL.CEL", "NONE.CEL"})
	{
		// Fills CONSOLE.CEL from the first archive. SMALL.CEL is 103 wide, short of column 104
		// that the right edge copies, and NONE.CEL is not in that archive.
		WriteFile("DRK2.BIN", MakeArchive({{"CONSOLE.CEL", Vfs("DRK.BIN", nullptr).ReadFile(name)}}));
		const Vfs small("DRK2.BIN", nullptr);
		LogCapture log;
		std::vector<uint8_t> out;
		CreateConsoleBackground({20, 30}, small, out);
		// 20 x 30 = 600 bytes, all index 0.
		EXPECT_EQ(out, std::vector<uint8_t>(600, 0)) << name;
		EXPECT_EQ(log.Warnings(), 1u) << name;
	}
}

TEST(PictureBackgroundsTest, BriefbarCentresTheBarOnGround)
{
	// BRIFBAR 4 x 2 (values 101..108), GROUND 3 x 2 (values 1..6).
	const FileContent bar = MakeCel(4, 2, {101, 102, 103, 104, 105, 106, 107, 108});
	const FileContent ground = MakeCel(3, 2, {1, 2, 3, 4, 5, 6});
	WriteFile("DRK.BIN", MakeArchive({{"BRIFBAR.CEL", bar}, {"GROUND.CEL", ground}}));
	const Vfs vfs("DRK.BIN", nullptr);

	// At width 11 the bar starts at (11 - 4) / 2 = 3, and the ground repeats by column, so column
	// 7 reads ground column 7 % 3 = 1, value 2. At width 2 the bar starts at column -1, so only
	// its columns 1 and 2 remain.
	const struct
	{
		uint32_t width;
		std::vector<uint8_t> expected;
	} cases[] = {
		{11, {1, 2, 3, 101, 102, 103, 104, 2, 3, 1, 2, 4, 5, 6, 105, 106, 107, 108, 5, 6, 4, 5}},
		{6, {1, 101, 102, 103, 104, 3, 4, 105, 106, 107, 108, 6}},
		{4, {101, 102, 103, 104, 105, 106, 107, 108}},
		{2, {102, 103, 106, 107}}, // narrower than the bar: clipped
	};
	for (const auto& c : cases)
	{
		std::vector<uint8_t> out;
		PictureSize out_size;
		CreateBriefbarBackground({c.width, 50}, vfs, out, out_size);
		EXPECT_EQ(out_size.width, c.width);
		// The height is the bar's 2 rows, whatever height is asked for.
		EXPECT_EQ(out_size.height, 2u);
		EXPECT_EQ(out, c.expected) << c.width;
	}

	Palette palette{};
	std::vector<uint8_t> rgba;
	PictureSize out_size;
	CreateBriefbarBackgroundRGBA({6, 1}, vfs, palette, rgba, out_size);
	// The requested height of 1 is replaced by the bar's 2 rows, hence 6 x 2 texels of 4 bytes
	// each.
	ASSERT_EQ(rgba.size(), 6u * 2u * 4u);
	EXPECT_EQ(rgba[3], 255);
}

TEST(PictureBackgroundsTest, BriefbarWithoutPicturesIsEmpty)
{
	WriteFile("DRK.BIN", MakeArchive({{"GROUND.CEL", MakeCel(1, 1, {1})}}));
	const Vfs vfs("DRK.BIN", nullptr);
	LogCapture log;
	// Prefilled so the test can see it cleared. GROUND.CEL exists but BRIFBAR.CEL does not.
	std::vector<uint8_t> out = {1, 2};
	PictureSize out_size;
	CreateBriefbarBackground({30, 10}, vfs, out, out_size);
	EXPECT_TRUE(out.empty());
	// The requested width is kept even though nothing is drawn.
	EXPECT_EQ(out_size.width, 30u);
	EXPECT_EQ(out_size.height, 0u);
	EXPECT_EQ(log.Warnings(), 1u);
}

} // namespace Varkhold
