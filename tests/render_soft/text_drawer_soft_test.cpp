#include "drawers_test_frame.h"

#include "client/drawers_scale.h"
#include "render_soft/text_drawer_soft.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using TestSupport::DrawersFrame;

namespace
{

// A font with glyph 'A' 6 wide (rightmost pixel in cell column 7), 'B' 7 wide,
// glyph 0 3 wide and an opaque character 8 that the drawer must replace by glyph 0.
struct TestFont
{
	std::vector<uint8_t> pixels = std::vector<uint8_t>(c_font_width * c_font_height, 255);

	void Set(uint8_t code, uint32_t column, uint32_t row, uint8_t index)
	{
		pixels[((code >> 4) * c_font_cell_height + row) * c_font_width + (code & 15) * c_font_cell_width + column] = index;
	}

	TestFont()
	{
		Set('A', 2, 1, 4); // top-left of the drawn part
		Set('A', 7, 9, 15); // bottom-right; row 9 is drawn but not measured
		Set('A', 7, 8, 5);
		Set('B', 8, 1, 6);
		Set(0, 4, 2, 7);
		for (uint32_t row = 0; row < c_font_cell_height; ++row)
			for (uint32_t column = 0; column < c_font_cell_width; ++column)
				Set(8, column, row, 9);
	}
};

struct TextFixture
{
	DrawersFrame frame;
	std::unique_ptr<TextDrawerSoft> drawer;

	explicit TextFixture(uint32_t width = 64, uint32_t height = 48, FileContent font = {})
		: frame(width, height)
	{
		if (font.empty())
			font = TestFixtures::MakeCel(256, 160, TestFont().pixels);
		drawer = std::make_unique<TextDrawerSoft>(frame.Context(), TestSupport::MakeResourcesWithFiles({{"FONT256.CEL", font}}));
	}
};

constexpr ITextDrawer::FontColor c_color0 = ITextDrawer::FontColor::Color0;
constexpr ITextDrawer::Alignment c_left = ITextDrawer::Alignment::Left;

} // namespace

TEST(LetterWidthTable, MeasuresRightmostOpaqueColumnOfRowsOneToEight)
{
	const TestFont font;
	LetterWidthTable widths{};
	ASSERT_TRUE(BuildLetterWidthTable(font.pixels, widths));
	EXPECT_EQ(widths['A'], 6); // column 7; the pixel in row 9 is not measured
	EXPECT_EQ(widths['B'], 7);
	EXPECT_EQ(widths['C'], 1); // empty cell
	EXPECT_EQ(widths[0], 3);
	EXPECT_EQ(widths[8], 14); // opaque up to column 15
	EXPECT_EQ(widths[' '], 5);

	const std::vector<uint8_t> short_font(c_font_width * c_font_height - 1, 0);
	EXPECT_FALSE(BuildLetterWidthTable(short_font, widths));
}

TEST(DrawersScale, MenuAndConsoleScaleTables)
{
	struct Case
	{
		uint32_t width, height, menu, console;
	};
	const Case cases[]{
		{640, 480, 2, 1},
		{1024, 768, 3, 2},
		{1280, 800, 3, 2},
		{1920, 1080, 4, 4},
		{300, 200, 1, 1},
		{0, 0, 1, 1},
		{100000, 100000, 234, 128},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(ComputeMenuScale({c.width, c.height}), c.menu) << c.width << "x" << c.height;
		EXPECT_EQ(ComputeConsoleScale({c.width, c.height}), c.console) << c.width << "x" << c.height;
	}
}

TEST(TextDrawerSoft, DrawsGlyphPixelsInFontColorAndScale)
{
	TextFixture f;
	EXPECT_EQ(f.drawer->GetLineHeight(), 9u);

	f.drawer->Print(10, 5, "A", 1, c_color0, c_left);
	EXPECT_EQ(f.frame.At(10, 5), DrawersFrame::ColorOf(4));
	EXPECT_EQ(f.frame.At(15, 12), DrawersFrame::ColorOf(5));
	EXPECT_EQ(f.frame.At(15, 13), DrawersFrame::ColorOf(15));
	EXPECT_EQ(f.frame.CountChanged(), 3u);

	// Font colours move the indices 4-15 only.
	const uint8_t shifted[5]{4, 42, 180, 198, 148};
	for (uint32_t color = 0; color < 5; ++color)
	{
		f.frame.Clear();
		f.drawer->Print(0, 0, "A", 1, ITextDrawer::FontColor(color), c_left);
		EXPECT_EQ(f.frame.At(0, 0), DrawersFrame::ColorOf(shifted[color])) << color;
	}

	f.frame.Clear();
	f.drawer->Print(10, 5, "A", 3, c_color0, c_left);
	EXPECT_EQ(f.frame.CountChanged(), 27u);
	EXPECT_EQ(f.frame.At(12, 7), DrawersFrame::ColorOf(4));
	EXPECT_EQ(f.frame.At(25, 26), DrawersFrame::ColorOf(5)); // column 5, row 7 at scale 3
	f.frame.ExpectGuardsIntact();
}

TEST(TextDrawerSoft, LinesAlignmentAndPen)
{
	TextFixture f(128, 64);
	// The second line is 9 * scale lower; the pen advances by the letter width.
	f.drawer->Print(4, 2, "AB\nA", 2, c_color0, c_left);
	EXPECT_EQ(f.frame.At(4, 2), DrawersFrame::ColorOf(4));
	EXPECT_EQ(f.frame.At(4 + 12 + 12, 2), DrawersFrame::ColorOf(6)); // 'B' column 6 after 'A' (6 wide)
	EXPECT_EQ(f.frame.At(4, 2 + 18), DrawersFrame::ColorOf(4));

	struct Case
	{
		ITextDrawer::Alignment alignment;
		uint32_t expected_left;
	};
	// "BBB" is 21 pixels wide: at scale 2 centring starts 21 pixels left of x.
	const Case cases[]{{c_left, 60}, {ITextDrawer::Alignment::Center, 39}, {ITextDrawer::Alignment::Right, 18}};
	for (const Case& c : cases)
	{
		f.frame.Clear();
		f.drawer->Print(60, 30, "BBB", 2, c_color0, c.alignment);
		// 'B' has its only pixel in its last column (offset 6).
		EXPECT_EQ(f.frame.At(c.expected_left + 12, 30), DrawersFrame::ColorOf(6)) << int(c.alignment);
		EXPECT_EQ(f.frame.CountChanged(), 12u);
	}
	f.frame.ExpectGuardsIntact();
}

TEST(TextDrawerSoft, GlyphEightIsGlyphZero)
{
	TextFixture f;
	f.drawer->Print(0, 0, "\x08", 1, c_color0, c_left);
	EXPECT_EQ(f.frame.At(2, 1), DrawersFrame::ColorOf(7));
	EXPECT_EQ(f.frame.CountChanged(), 1u);
	// The pen moves by glyph 0's width (3).
	f.frame.Clear();
	f.drawer->Print(0, 0, "\x08" "A", 1, c_color0, c_left);
	EXPECT_EQ(f.frame.At(3, 0), DrawersFrame::ColorOf(4));
}

TEST(TextDrawerSoft, ClipsAtAllFourEdges)
{
	TextFixture f(20, 20);
	struct Case
	{
		int x, y;
		uint32_t inside_x, inside_y; // one drawn pixel still inside
	};
	// "AB" at scale 2: 'A' pixels at (0,0) and (10,14..17), 'B' at (24,0).
	const Case cases[]{
		{-10, 0, 0, 14},    // left: 'A' top-left pixel off, its lower pixel at x 0
		{0, -14, 10, 0},    // top
		{-10, -14, 0, 0},   // top-left corner
		{18, 4, 18, 4},     // right
		{4, 10, 4, 10},     // bottom
		{-1000000, 5, 0, 0}, // far away: nothing at all
		{5, 1000000, 0, 0},
	};
	for (const Case& c : cases)
	{
		f.frame.Clear();
		f.drawer->Print(c.x, c.y, "AB", 2, c_color0, c_left);
		f.frame.ExpectGuardsIntact();
		if (c.x > -1000 && c.y < 1000)
			EXPECT_NE(f.frame.At(c.inside_x, c.inside_y), DrawersFrame::c_background) << c.x << "," << c.y;
		else
			EXPECT_EQ(f.frame.CountChanged(), 0u);
	}
	// Right-aligned text ending far left of the frame draws nothing.
	f.frame.Clear();
	f.drawer->Print(-5, 0, "AAAA", 1, c_color0, ITextDrawer::Alignment::Right);
	EXPECT_EQ(f.frame.CountChanged(), 0u);
	f.frame.ExpectGuardsIntact();
}

TEST(TextDrawerSoft, BadFontDrawsNothing)
{
	const std::vector<uint8_t> pixels(128 * 160, 4);
	const FileContent good_font = TestFixtures::MakeCel(256, 160, TestFont().pixels);
	const FileContent bad_fonts[]{
		TestFixtures::MakeCel(128, 160, pixels), // wrong size
		FileContent(good_font.begin(), good_font.begin() + 900), // cut short
	};
	for (const FileContent& font : bad_fonts)
	{
		TestFixtures::LogCapture log;
		TextFixture f(64, 48, font);
		f.drawer->Print(0, 0, "AAAA", 1, c_color0, c_left);
		EXPECT_EQ(f.frame.CountChanged(), 0u);
		EXPECT_EQ(log.Warnings(), 1u);
	}
}

TEST(TextDrawerSoft, OutOfRangeColorAndNullTextDrawNothing)
{
	TextFixture f;
	f.drawer->Print(0, 0, "A", 1, ITextDrawer::FontColor(5), c_left);
	f.drawer->Print(0, 0, nullptr, 1, c_color0, c_left);
	EXPECT_EQ(f.frame.CountChanged(), 0u);
	// Scale 0 counts as 1.
	f.drawer->Print(0, 0, "A", 0, c_color0, c_left);
	EXPECT_EQ(f.frame.CountChanged(), 3u);
}

} // namespace Varkhold
