#pragma once

#include <cstdint>
#include <span>

namespace Varkhold
{

// A block of 32-bit pixels: rows of `width` used pixels, `row_length` apart.
template <typename Pixel>
struct PixelRect
{
	std::span<Pixel> pixels;
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t row_length = 0;
};

// Fills the surface with the frame enlarged by whole pixels: frame pixel (x, y) covers the
// block of pixel_size x pixel_size surface pixels at (x, y) * pixel_size. Surface columns
// and rows past the enlarged frame repeat its last column and row; whatever of the
// enlarged frame does not fit the surface is left out.
void ScaleFrameToSurface(
	const PixelRect<const uint32_t>& frame, uint32_t pixel_size, const PixelRect<uint32_t>& surface);

} // namespace Varkhold
