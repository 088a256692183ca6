#pragma once

#include "system/rendering_context.h"

#include <array>
#include <cstdint>
#include <span>

namespace Varkhold
{

// Layout of "FONT256.CEL": 16 x 16 cells of 16 x 10 pixels, one per character code.
constexpr uint32_t c_font_width = 256;
constexpr uint32_t c_font_height = 160;
constexpr uint32_t c_font_cell_width = 16;
constexpr uint32_t c_font_cell_height = 10;

using LetterWidthTable = std::array<uint8_t, 256>;

// Width of each character (1 to 14, the space 5) from the unshifted font pixels.
// False, leaving out unchanged, when the pixels are not exactly one font picture.
bool BuildLetterWidthTable(std::span<const uint8_t> font_pixels, LetterWidthTable& out);

// The viewport measured in 320 x 200 screens, damped above 3; at least 1.
uint32_t ComputeMenuScale(const ViewportSize& viewport_size);

// A power of two, at least 1.
uint32_t ComputeConsoleScale(const ViewportSize& viewport_size);

} // namespace Varkhold
