/*
 * Draws bitmap-font text with OpenGL. The constructor loads the font picture and records each
 * code's letter width. It builds five recoloured copies of the font stacked vertically into one
 * texture. Print turns each character into a quad in a reused vertex array and shifts each
 * finished line for alignment. It then uploads the vertices into a buffer preallocated for
 * c_max_glyphs quads and draws them in one call. If the font fails to load, font_ stays empty and
 * Print returns at once.
 */
#include "render_gl/text_drawer_gl.h"

#include "common/log.h"
#include "ogl/gl_functions.h"
#include "ogl/gl_state.h"
#include "render_gl/picture_texture_gl.h"
#include "resources/game_resources.h"
#include "resources/picture_colors.h"

#include <cstring>

namespace Varkhold
{

namespace
{

// Shifts of the font's colour range 4 to 15, one per font colour.
constexpr int c_font_color_shifts[TextDrawerGL::c_colors_count]{0, 38, -80, -62, -112};

// Depth and other tests are off, and blending uses source alpha over the destination, so
// transparent font texels leave the frame unchanged.
const GLState c_text_state(false, false, false, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);

// Copies the cell of code 0 onto the cell of code 8.
void CopyGlyph0To8(uint8_t* font)
{
	// Rows are c_font_width texels long, so the cell of code 8 starts eight cell widths into each
	// row.
	for (uint32_t row = 0; row < c_font_cell_height; ++row)
	{
		uint8_t* line = font + row * c_font_width;
		std::memcpy(line + 8 * c_font_cell_width, line, c_font_cell_width);
	}
}

} // namespace

TextDrawerGL::TextDrawerGL(const RenderingContextGL& rendering_context, const std::shared_ptr<const GameResources>& game_resources)
	: viewport_size_(rendering_context.viewport_size)
{
	// Reserving the maximum once keeps Print from reallocating on long texts.
	vertices_.reserve(size_t(c_max_glyphs) * 4);
	SetUpQuadBuffer(buffer_, c_max_glyphs);
	CreateQuadProgram(program_, rendering_context, "text_v.glsl", "text_f.glsl");

	CelPicture picture;
	if (game_resources->vfs == nullptr || !LoadCel(*game_resources->vfs, "FONT256.CEL", picture))
		return;
	if (picture.size.width != c_font_width || picture.size.height != c_font_height ||
		!BuildLetterWidthTable(picture.pixels, letter_widths_))
	{
		Log::Info("Warning, \"FONT256.CEL\" is not a 256x160 font");
		return;
	}
	// Code 8 takes the width of code 0, matching the glyph copied into its cell below.
	letter_widths_[8] = letter_widths_[0];

	const size_t copy_size = picture.pixels.size();
	std::vector<uint8_t> copies(copy_size * c_colors_count);
	for (uint32_t color = 0; color < c_colors_count; ++color)
	{
		// Copy k starts k × c_font_height rows into the texture, which Print relies on when it
		// offsets glyph rows by colour.
		const std::span<uint8_t> copy(copies.data() + color * copy_size, copy_size);
		ColorShift(4, 16, c_font_color_shifts[color], picture.pixels, copy);
		CopyGlyph0To8(copy.data());
	}
	std::vector<uint8_t> rgba(copies.size() * 4);
	ConvertToRGBA(copies, game_resources->palette, rgba, 255);
	font_ = MakeRGBATexture(c_font_width, c_font_height * c_colors_count, rgba);
	// Nearest sampling keeps the scaled glyph pixels sharp.
	SetPictureFiltration(font_, false, false);
}

uint32_t TextDrawerGL::GetLineHeight()
{
	return c_line_height;
}

void TextDrawerGL::Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment)
{
	const uint32_t color_index = uint32_t(color);
	if (text == nullptr || color_index >= c_colors_count || font_.IsEmpty())
		return;
	// A scale of 0 draws at scale 1.
	const int64_t s = std::max(scale, 1u);

	vertices_.clear();
	int64_t pen = x;
	// y counts down from the top, while vertices count up from the bottom. Example: viewport
	// height 480, y 10 and scale 2 put the first line's bottom at 480 − 10 − 18 = 452.
	int64_t line_bottom = int64_t(viewport_size_.height) - y - int64_t(c_line_height) * s;
	size_t line_first_vertex = 0;
	for (const char* c = text;; ++c)
	{
		const uint8_t code = uint8_t(*c);
		// The end of the text and each newline both finish a line, so every line is aligned; a
		// newline restarts at x one line height lower.
		if (code == 0 || code == '\n')
		{
			AlignLine(line_first_vertex, x, pen, alignment);
			if (code == 0)
				break;
			pen = x;
			line_bottom -= int64_t(c_line_height) * s;
			line_first_vertex = vertices_.size();
			continue;
		}
		const int64_t width = letter_widths_[code];
		// Glyphs past the cap add no quad, but the pen still advances, so alignment uses the
		// line's full width.
		if (vertices_.size() < size_t(c_max_glyphs) * 4)
		{
			// Example: code 65 lies in cell column 1 and row 4, so u0 is one cell width plus 2,
			// and the rows are those of cell row 4 in the chosen colour's copy.
			const int64_t u0 = (code % 16) * c_font_cell_width + 2;
			const int64_t top = (code / 16) * c_font_cell_height + c_font_height * color_index + 1;
			AddQuad(vertices_, pen, line_bottom, pen + s * width, line_bottom + int64_t(c_line_height) * s,
				u0, top + c_line_height, u0 + width, top);
		}
		pen += s * width;
	}
	if (vertices_.empty())
		return;

	buffer_.VertexSubData(vertices_.data(), unsigned(vertices_.size() * sizeof(QuadVertex)), 0);
	ApplyGLState(c_text_state);
	program_.Bind();
	font_.Bind(0);
	program_.Uniform("tex", 0);
	program_.Uniform("inv_viewport_size", Vec2(1.0f / float(viewport_size_.width), 1.0f / float(viewport_size_.height)));
	program_.Uniform("inv_texture_size", Vec2(1.0f / float(font_.Width()), 1.0f / float(font_.Height())));
	buffer_.Bind();
	// Each quad uses six indices, matching MakeQuadIndices.
	glDrawElements(GL_TRIANGLES, GLsizei(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
}

// The same placement as the software text drawer: centred lines move left by half their width.
void TextDrawerGL::AlignLine(size_t first_vertex, int x, int64_t pen, Alignment alignment)
{
	const int64_t width = pen - x;
	int64_t shift = 0;
	if (alignment == Alignment::Center)
		shift = -int64_t(uint64_t(width) / 2);
	else if (alignment == Alignment::Right)
		shift = -width;
	if (shift == 0)
		return;
	for (size_t i = first_vertex; i < vertices_.size(); ++i)
		vertices_[i].x = ToQuadCoord(vertices_[i].x + shift);
}

} // namespace Varkhold
