#pragma once

#include <array>
#include <cstdint>

namespace Varkhold::SampleData
{

// The writer's own 5 x 7 bitmap font. Rows top to bottom; bit 4 is the
// leftmost column. Codes without a glyph are blank.
constexpr int c_glyph_width = 5;
constexpr int c_glyph_height = 7;

using GlyphRows = std::array<uint8_t, c_glyph_height>;

GlyphRows GetGlyph(uint8_t code);

// Width in pixels of the inked columns of a glyph (0 for a blank glyph).
int GlyphInkWidth(uint8_t code);

} // namespace Varkhold::SampleData
