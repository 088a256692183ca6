/*
 * Draws text from the 256 × 160 font picture as scaled blocks of palette colours. The constructor
 * loads the picture once, reads letter widths and builds one recoloured copy per font colour, with
 * code 8 given the glyph and width of code 0. Print splits text at newlines and aligns each line
 * by its summed width. It then hands each character to DrawGlyph, which finds the glyph's cell in
 * a 16-column grid.
 */
#include "render_soft/text_drawer_soft.h"

#include "common/log.h"
#include "resources/game_resources.h"
#include "resources/picture.h"
#include "resources/picture_colors.h"

#include <algorithm>
#include <cstring>

namespace Varkhold
{

namespace
{

// Shifts of the font's colour range 4 to 15, one per font colour.
constexpr int c_font_color_shifts[TextDrawerSoft::c_colors_count]{0, 38, 176, 194, 144};

// Copies the cell of code 0 onto the cell of code 8.
void CopyGlyph0To8(std::vector<uint8_t>& font)
{
	for (uint32_t row = 0; row < c_font_cell_height; ++row)
	{
		uint8_t* line = font.data() + row * c_font_width;
		// Code 8 sits in the first row of cells, so only the first c_font_cell_height rows of the
		// picture are touched.
		std::memcpy(line + 8 * c_font_cell_width, line, c_font_cell_width);
	}
}

} // namespace

TextDrawerSoft::TextDrawerSoft(const RenderingContextSoft& rendering_context, const std::shared_ptr<const GameResources>& game_resources)
	: frame_(rendering_context)
{
	CelPicture picture;
	if (!LoadCel(*game_resources->vfs, "FONT256.CEL", picture))
		return;
	if (picture.size.width != c_font_width || picture.size.height != c_font_height ||
		!BuildLetterWidthTable(picture.pixels, letter_widths_))
	{
		Log::Info("Warning, \"FONT256.CEL\" is not a 256x160 font");
		return;
	}
	letter_widths_[8] = letter_widths_[0];

	for (uint32_t color = 0; color < c_colors_count; ++color)
	{
		std::vector<uint8_t>& font = fonts_[color];
		font.resize(picture.pixels.size());
		ColorShift(4, 16, c_font_color_shifts[color], picture.pixels, font);
		CopyGlyph0To8(font);
	}
}

uint32_t TextDrawerSoft::GetLineHeight()
{
	return c_line_height;
}

void TextDrawerSoft::Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment)
{
	const uint32_t color_index = uint32_t(color);
	// The fonts stay empty when the picture failed to load or check out, so this test turns Print
	// into a no-op.
	if (text == nullptr || color_index >= c_colors_count || fonts_[color_index].empty())
		return;
	scale = std::max(scale, 1u);
	const std::vector<uint8_t>& font = fonts_[color_index];

	// 64-bit positions keep the products with scale from overflowing int.
	int64_t line_y = y;
	const char* line_begin = text;
	while (true)
	{
		const char* line_end = line_begin;
		while (*line_end != 0 && *line_end != '\n')
			++line_end;

		// Raw letter widths are summed, then scaled. Widths 6 and 5 at scale 2 give 22, so
		// centring on x = 100 starts the pen at 89.
		const int64_t width = LineWidth(line_begin, line_end) * scale;
		int64_t pen_x = x;
		if (alignment == Alignment::Center)
			pen_x -= int64_t(uint64_t(width) / 2);
		else if (alignment == Alignment::Right)
			pen_x -= width;

		for (const char* c = line_begin; c != line_end; ++c)
		{
			const uint8_t code = uint8_t(*c);
			DrawGlyph(pen_x, line_y, code, scale, font);
			pen_x += int64_t(letter_widths_[code]) * scale;
		}

		// A trailing newline leaves an empty last line that draws nothing.
		if (*line_end == 0)
			break;
		line_begin = line_end + 1;
		line_y += int64_t(c_line_height) * scale;
	}
}

int64_t TextDrawerSoft::LineWidth(const char* begin, const char* end) const
{
	int64_t width = 0;
	for (const char* c = begin; c != end; ++c)
		width += letter_widths_[uint8_t(*c)];
	return width;
}

void TextDrawerSoft::DrawGlyph(int64_t x, int64_t y, uint8_t code, uint32_t scale, const std::vector<uint8_t>& font) const
{
	const uint32_t width = letter_widths_[code];
	// Whole glyphs outside the frame are skipped early; long lines are mostly that.
	if (x >= frame_.Width() || y >= frame_.Height() ||
		x + int64_t(width) * scale <= 0 || y + int64_t(c_line_height) * scale <= 0)
		return;

	// Code 65, for example, lies in cell column 1, cell row 4.
	const uint32_t cell_x = (code & 15u) * c_font_cell_width;
	const uint32_t cell_y = (code >> 4) * c_font_cell_height;
	for (uint32_t row = 0; row < c_line_height; ++row)
	{
		// Rows start one below the cell's top and two columns in. Only c_line_height rows and the
		// letter's own width are read.
		const uint8_t* line = font.data() + (cell_y + 1 + row) * c_font_width + cell_x + 2;
		for (uint32_t column = 0; column < width; ++column)
		{
			const uint8_t index = line[column];
			// Index 255 is transparent and leaves the frame untouched.
			if (index != 255)
				frame_.FillBlock(x + int64_t(column) * scale, y + int64_t(row) * scale, scale, frame_.Color(index));
		}
	}
}

} // namespace Varkhold
