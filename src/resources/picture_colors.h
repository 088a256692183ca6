#pragma once

#include "resources/palette.h"

#include <cstdint>
#include <span>

namespace Varkhold
{

// Copies min(source, destination) colour indices; an index i with from <= i < to
// becomes i + shift (8-bit wrap-around), every other index is copied unchanged.
void ColorShift(uint8_t from, uint8_t to, int shift, std::span<const uint8_t> source, std::span<uint8_t> destination);

// Converts min(pixels, rgba / 4) pixels to red, green, blue, alpha; alpha is 0
// for the transparent index and 255 otherwise.
void ConvertToRGBA(std::span<const uint8_t> pixels, const Palette& palette, std::span<uint8_t> rgba, uint8_t transparent_index);

// Gives transparent texels (alpha < 128) the mean colour of their opaque
// neighbours, so that filtered sampling shows no dark fringe. Alpha is kept.
// Does nothing when rgba holds fewer than width * height texels.
void FillTransparentTexelsColor(int width, int height, std::span<uint8_t> rgba);

} // namespace Varkhold
