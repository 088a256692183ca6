#pragma once

#include "client/drawers_scale.h"
#include "client/i_text_drawer.h"
#include "render_soft/frame_writer.h"

#include <array>
#include <memory>
#include <vector>

namespace Varkhold
{

struct GameResources;

// The one bitmap font, in five colours, written straight into the software frame.
class TextDrawerSoft final : public ITextDrawer
{
public:
	static constexpr uint32_t c_line_height = 9;
	static constexpr uint32_t c_colors_count = 5;

	TextDrawerSoft(const RenderingContextSoft& rendering_context, const std::shared_ptr<const GameResources>& game_resources);

	uint32_t GetLineHeight() override;
	void Print(int x, int y, const char* text, uint32_t scale, FontColor color, Alignment alignment) override;

private:
	int64_t LineWidth(const char* begin, const char* end) const;
	void DrawGlyph(int64_t x, int64_t y, uint8_t code, uint32_t scale, const std::vector<uint8_t>& font) const;

	FrameWriter frame_;
	LetterWidthTable letter_widths_{};
	// Empty when "FONT256.CEL" is missing or not a font: then nothing is printed.
	std::array<std::vector<uint8_t>, c_colors_count> fonts_;
};

} // namespace Varkhold
