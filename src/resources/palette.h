#pragma once

#include <array>
#include <cstdint>

namespace Varkhold
{

class Vfs;

// 256 colours, red, green, blue, 8 bits each. Index 255 is transparent in every picture.
using Palette = std::array<uint8_t, 256 * 3>;

// Reads "DRASK2.PAL" (6-bit components) and converts it to the game's boosted 8-bit colours.
void LoadPalette(const Vfs& vfs, Palette& out);

// The conversion alone, for 768 bytes of 6-bit components.
void ConvertPalette(const uint8_t* six_bit_components, Palette& out);

} // namespace Varkhold
