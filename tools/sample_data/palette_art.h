#pragma once

#include <array>
#include <cstdint>

namespace Varkhold::SampleData
{

// The sample palette: sixteen ramps of sixteen colours, each from dark to
// bright, with a few ranges recoloured where the text drawers shift glyph
// colours, so that every text colour is a dark-to-bright ramp of its own.
namespace Ramp
{
constexpr uint8_t c_grey = 0;
constexpr uint8_t c_brown = 16;
constexpr uint8_t c_red = 32;
constexpr uint8_t c_orange = 48;
constexpr uint8_t c_olive = 64;
constexpr uint8_t c_green = 80;
constexpr uint8_t c_teal = 96;
constexpr uint8_t c_menu = 112; // menu pictures' letters, recoloured per row state
constexpr uint8_t c_blue = 128;
constexpr uint8_t c_lime = 144;
constexpr uint8_t c_flesh = 160;
constexpr uint8_t c_gold = 176;
constexpr uint8_t c_cyan = 192;
constexpr uint8_t c_slate = 208;
constexpr uint8_t c_player = 224; // recoloured per player colour
constexpr uint8_t c_light = 240;
} // namespace Ramp

constexpr uint8_t c_transparent = 255;

// 768 bytes of 6-bit components, as the palette file stores them.
std::array<uint8_t, 768> BuildPaletteFile();

} // namespace Varkhold::SampleData
