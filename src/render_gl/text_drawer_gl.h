#pragma once

#include "client/drawers_scale.h"
#include "client/i_text_drawer.h"
#include "ogl/glsl_program.h"
#include "ogl/polygon_buffer.h"
#include "ogl/texture.h"
#include "render_gl/quad_vertex.h"
#include "system/rendering_context.h"

#include <memory>
#include <vector>

namespace Varkhold
{

struct GameResources;

// The bitmap font in five colours, one texture with the copies stacked, drawn as quads.
class TextDrawerGL final : public ITextDrawer
{
public:
	static constexpr uint32_t c_line_height = 9;
	static constexpr uint32_t c_colors_count = 5;
	// Glyphs one Print draws at most; the rest of a longer text is left out.
	static constexpr uint32_t c_max_glyphs = 2048;

	TextDrawerGL(const RenderingContextGL& rendering_context, const std::shared_ptr<const GameResources>& game_resources);

	uint32_t GetLineHeight() override;
	void Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment) override;

private:
	void AlignLine(size_t first_vertex, int x, int64_t pen, Alignment alignment);

	ViewportSize viewport_size_;
	LetterWidthTable letter_widths_{};
	GLSLProgram program_;
	Texture font_; // empty when "FONT256.CEL" is missing or not a font: nothing is printed
	PolygonBuffer buffer_;
	std::vector<QuadVertex> vertices_;
};

} // namespace Varkhold
