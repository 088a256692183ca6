/*
 * Tests the picture helpers one at a time on hand-made data. DecodeCel and LoadCel read CEL files
 * from MakeCel, ColorShift works on index ranges, ConvertToRGBA uses a palette whose entry i is i
 * * 7, and FillTransparentTexelsColor runs on a small RGBA grid. Damaged input must leave the
 * output empty, and no helper may write past the buffer it is given.
 */
#include "resources/picture.h"
#include "resources/picture_colors.h"
#include "resources/vfs.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace TestFixtures;

TEST(PictureTest, DecodeCelReadsSizeAndRows)
{
	const FileContent pixels = {1, 2, 3, 4, 5, 6};
	FileContent file = MakeCel(3, 2, pixels);
	file.push_back(99); // trailing bytes are ignored
	CelPicture picture;
	ASSERT_TRUE(DecodeCel(file, picture));
	EXPECT_EQ(picture.size.width, 3u);
	EXPECT_EQ(picture.size.height, 2u);
	EXPECT_EQ(picture.pixels, pixels);
}

TEST(PictureTest, DecodeCelRefusesDamagedFiles)
{
	// Each file breaks one size rule: 6 pixels needed but 5 given, 65535 x 65535 needing far more
	// than the 3 stored, a width of 0, or 799 bytes, one short of the 800-byte header area.
	const struct
	{
		const char* what;
		FileContent file;
	} cases[] = {
		{"empty", {}},
		{"header only partly", {0, 0, 3, 0}},
		{"pixels past the end", MakeCel(3, 2, {1, 2, 3, 4, 5})},
		{"huge size", MakeCel(65535, 65535, {1, 2, 3})},
		{"no pixels", MakeCel(0, 5, {})},
		{"short header", FileContent(799, 1)},
	};
	for (const auto& c : cases)
	{
		// Starts filled so the test can see a refusal reset both size and pixels.
		CelPicture picture{{1, 1}, {7}};
		EXPECT_FALSE(DecodeCel(c.file, picture)) << c.what;
		EXPECT_TRUE(picture.pixels.empty()) << c.what;
		EXPECT_EQ(picture.size.width, 0u) << c.what;
	}
}

TEST(PictureTest, LoadCelWarnsWithTheName)
{
	WriteFile("DRK.BIN", MakeArchive({{"BAD.CEL", MakeCel(4, 4, {1})}, {"GOOD.CEL", MakeCel(1, 1, {9})}}));
	const Vfs vfs("DRK.BIN", nullptr);
	LogCapture log;
	CelPicture picture;
	// A good load logs nothing, so the two lines belong to the damaged and the missing picture, in
	// call order.
	EXPECT_TRUE(LoadCel(vfs, "GOOD.CEL", picture));
	EXPECT_FALSE(LoadCel(vfs, "BAD.CEL", picture));
	EXPECT_FALSE(LoadCel(vfs, "NONE.CEL", picture));
	ASSERT_EQ(log.lines.size(), 2u);
	EXPECT_EQ(log.lines[0], "Warning, picture \"BAD.CEL\" is damaged");
	EXPECT_EQ(log.lines[1], "Warning, picture \"NONE.CEL\" not found");
}

TEST(PictureTest, ColorShiftMovesOnlyTheRange)
{
	const FileContent source = {223, 224, 230, 239, 240, 0, 255};
	FileContent destination(source.size(), 0);
	// Only indices from 224 up to, but not including, 240 move by 16, so 239 becomes 255. The
	// values 223, 240, 0 and 255 are copied unchanged.
	ColorShift(224, 240, 16, source, destination);
	EXPECT_EQ(destination, (FileContent{223, 240, 246, 255, 240, 0, 255}));

	// 8-bit wrap-around, as the font colours use it.
	const FileContent font = {3, 4, 15, 16};
	FileContent shifted(4, 0);
	// 4 - 112 = -108 wraps to 148, and 15 wraps to 159; 16 lies outside the range.
	ColorShift(4, 16, -112, font, shifted);
	EXPECT_EQ(shifted, (FileContent{3, 148, 159, 16}));

	// Never writes past the destination.
	FileContent short_destination(2, 0);
	// Only the first two source bytes are handled: 3 is copied, and 4 + 38 = 42.
	ColorShift(4, 16, 38, font, short_destination);
	EXPECT_EQ(short_destination, (FileContent{3, 42}));
}

TEST(PictureTest, ConvertToRGBAMakesOnlyTheTransparentIndexClear)
{
	Palette palette{};
	// Entry i is i * 7 truncated to a byte, so index 255 reads entries 765 to 767.
	for (size_t i = 0; i < palette.size(); ++i)
		palette[i] = uint8_t(i * 7);
	const FileContent pixels = {0, 1, 255, 254};
	FileContent rgba(16, 0xAA);
	ConvertToRGBA(pixels, palette, rgba, 255);
	const FileContent expected = {
		0, 7, 14, 255,
		21, 28, 35, 255,
		uint8_t(765 * 7), uint8_t(766 * 7), uint8_t(767 * 7), 0,
		uint8_t(762 * 7), uint8_t(763 * 7), uint8_t(764 * 7), 255,
	};
	EXPECT_EQ(rgba, expected);

	FileContent other(16, 0);
	// With index 1 transparent instead, the second pixel gets alpha 0 and index 255 becomes
	// opaque.
	ConvertToRGBA(pixels, palette, other, 1);
	EXPECT_EQ(other[7], 0);
	EXPECT_EQ(other[11], 255);
}

namespace
{

// One RGBA texel. ToBytes flattens a grid of them row by row into the buffer the fill works on.
struct Texel
{
	uint8_t r, g, b, a;
};

FileContent ToBytes(const std::vector<Texel>& texels)
{
	FileContent bytes;
	for (const Texel& t : texels)
		bytes.insert(bytes.end(), {t.r, t.g, t.b, t.a});
	return bytes;
}

} // namespace

TEST(PictureTest, FillTransparentTexelsTakesTheMeanOfOpaqueNeighbours)
{
	const Texel clear{1, 2, 3, 0};
	// 4 x 3; opaque means alpha 128 or more.
	std::vector<Texel> texels = {
		clear, {100, 0, 0, 255}, clear, clear,
		{0, 90, 0, 128}, clear, {0, 0, 81, 200}, clear,
		{10, 10, 10, 255}, {20, 20, 20, 127}, clear, clear,
	};
	FileContent rgba = ToBytes(texels);
	// Only the four side neighbours count. Texel 5 averages texels 1, 4 and 6 with integer
	// division (100 / 3 = 33, 90 / 3 = 30, 81 / 3 = 27), and its diagonal texel 8 is left out.
	FillTransparentTexelsColor(4, 3, rgba);

	std::vector<Texel> expected = texels;
	expected[0] = {50, 45, 0, 0}; // corner: its two neighbours inside
	expected[2] = {50, 0, 40, 0};
	expected[3] = {1, 2, 3, 0}; // no opaque neighbour: unchanged
	expected[5] = {33, 30, 27, 0}; // three opaque neighbours; the one below has alpha 127
	expected[7] = {0, 0, 81, 0};
	expected[9] = {10, 10, 10, 127}; // left neighbour only; alpha kept
	expected[10] = {0, 0, 81, 0};
	expected[11] = {1, 2, 3, 0};
	EXPECT_EQ(rgba, ToBytes(expected));

	// A buffer smaller than the picture is left alone.
	FileContent short_buffer = ToBytes({clear, {9, 9, 9, 255}});
	// Two texels make 8 bytes, against the 4 x 3 x 4 = 48 the picture needs.
	const FileContent before = short_buffer;
	FillTransparentTexelsColor(4, 3, short_buffer);
	EXPECT_EQ(short_buffer, before);
}

} // namespace Varkhold
