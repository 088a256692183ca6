/*
 * Checks TextDrawerGL against a hand-built 256 x 160 font picture laid out as 16 x 16 glyph cells,
 * where a character's code picks its cell row (code >> 4) and column (code & 15). Background index
 * 255 stays unlit in every count, so only glyph pixels light up. The tests cover where a glyph
 * lands and which way up, alignment and line spacing, font colours, the replacement of character
 * 8, overlong or null text, a bad colour, and a font picture of the wrong size.
 */
#include "drawers_gl_test_fixture.h"

#include "client/drawers_scale.h"
#include "render_gl/text_drawer_gl.h"

#include <string>

namespace Varkhold
{
namespace
{

using TestSupport::DrawersGLTest;

constexpr ITextDrawer::FontColor c_color0 = ITextDrawer::FontColor::Color0;
constexpr ITextDrawer::Alignment c_left = ITextDrawer::Alignment::Left;

// 'A' is 6 wide: index 21 in its top drawn row, 20 below. Glyph 0 is 3 wide in index 22;
// cell 8 is opaque index 23, which the drawer must replace by glyph 0. 'B' is 1 wide in index 4.
FileContent MakeFont()
{
	std::vector<uint8_t> pixels(c_font_width * c_font_height, 255);
	const auto set = [&](uint8_t code, uint32_t column, uint32_t row, uint8_t index)
	{ pixels[((code >> 4) * c_font_cell_height + row) * c_font_width + (code & 15) * c_font_cell_width + column] = index; };
	for (uint32_t row = 1; row < 10; ++row)
	{
		for (uint32_t column = 2; column <= 7; ++column)
			set('A', column, row, row == 1 ? 21 : 20);
		for (uint32_t column = 2; column <= 4; ++column)
			set(0, column, row, 22);
		set('B', 2, row, 4);
	}
	// Cell 8 is filled completely, so any pixel of it appearing would show that character 8 was
	// drawn as itself.
	for (uint32_t row = 0; row < 10; ++row)
		for (uint32_t column = 0; column < 16; ++column)
			set(8, column, row, 23);
	return TestFixtures::MakeCel(256, 160, pixels);
}

class TextDrawerGLTest : public DrawersGLTest
{
protected:
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		if (IsSkipped())
			return;
		drawer_ = std::make_unique<TextDrawerGL>(context_, MakeResources({{"FONT256.CEL", MakeFont()}}));
		ClearBlack();
	}
	void TearDown() override
	{
		drawer_.reset();
		DrawersGLTest::TearDown();
	}

	std::unique_ptr<TextDrawerGL> drawer_;
};

TEST_F(TextDrawerGLTest, GlyphSitsBelowItsTopLeftCornerUpright)
{
	EXPECT_EQ(drawer_->GetLineHeight(), 9u);
	// (10, 5) is the top-left corner in rows counted from the top; the 6 lit columns are 10 to 15
	// and the 9 rows are 5 to 13.
	drawer_->Print(10, 5, "A", 1, c_color0, c_left);
	EXPECT_EQ(ReadPixel(10, 5), Color(21)) << "top row first";
	EXPECT_EQ(ReadPixel(15, 13), Color(20));
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), 6u * 9u);
	EXPECT_EQ(CountLit(10, 5, 16, 14), 6u * 9u);
}

TEST_F(TextDrawerGLTest, AlignmentAndLines)
{
	drawer_->Print(100, 20, "AA", 1, c_color0, ITextDrawer::Alignment::Right);
	// "AA" is 12 wide, so right alignment at 100 covers 88 to 99.
	EXPECT_EQ(CountLit(88, 20, 100, 29), 12u * 9u) << "ends at x = 100";
	ClearBlack();
	drawer_->Print(100, 20, "AA", 1, c_color0, ITextDrawer::Alignment::Center);
	EXPECT_EQ(CountLit(94, 20, 106, 29), 12u * 9u) << "middle at x = 100";
	ClearBlack();
	// At scale 2, "A" covers 12 x 18 from row 20, and the second line starts 18 rows lower, at 38.
	drawer_->Print(10, 20, "A\nAA", 2, c_color0, c_left);
	EXPECT_EQ(CountLit(10, 20, 22, 38), 12u * 18u);
	EXPECT_EQ(CountLit(10, 38, 34, 56), 24u * 18u) << "second line 9 x scale lower";
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), 36u * 18u);
}

TEST_F(TextDrawerGLTest, ColoursAndCharacterEight)
{
	drawer_->Print(10, 10, "B", 1, ITextDrawer::FontColor::Color1, c_left);
	drawer_->Print(20, 10, "B", 1, ITextDrawer::FontColor::Color4, c_left);
	EXPECT_EQ(ReadPixel(10, 10), Color(42));
	EXPECT_EQ(ReadPixel(20, 10), Color(148));
	drawer_->Print(30, 10, "\x08" "A", 1, c_color0, c_left);
	EXPECT_EQ(ReadPixel(30, 12), Color(22));
	// Glyph 0 is 3 wide, so the 'A' after it starts at 30 + 3 = 33.
	EXPECT_EQ(ReadPixel(33, 12), Color(20)) << "width of glyph 0";
}

TEST_F(TextDrawerGLTest, OverlongTextAndBadColourAreSafe)
{
	const std::string text(5000, 'A');
	drawer_->Print(0, 0, text.c_str(), 1, c_color0, c_left);
	// 5000 glyphs 6 wide reach far past the right edge; the first 9 rows are lit across the whole
	// width.
	EXPECT_EQ(CountLit(0, 0, Width(), 9), size_t(Width()) * 9u);
	// Colour 5 and null text only have to return; nothing is checked after them.
	drawer_->Print(0, 0, "A", 1, ITextDrawer::FontColor(5), c_left);
	drawer_->Print(0, 0, nullptr, 1, c_color0, c_left);
}

TEST_F(DrawersGLTest, TextDrawerWithoutAFontPrintsNothing)
{
	// A 16 x 16 picture instead of the 256 x 160 font gives a drawer that prints nothing.
	TextDrawerGL drawer(context_, MakeResources({{"FONT256.CEL", TestSupport::MakeFilledCel(16, 16, 1)}}));
	ClearBlack();
	drawer.Print(0, 0, "AAA", 1, c_color0, c_left);
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), 0u);
}

} // namespace
} // namespace Varkhold
