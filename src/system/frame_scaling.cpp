/*
 * Enlarges a frame onto a surface by repeating pixels. Each surface row uses frame row y /
 * pixel_size, clamped to the last frame row. A surface row that uses the same frame row as the row
 * above is copied from it instead of being scaled again.
 */
#include "system/frame_scaling.h"

#include <algorithm>
#include <cstring>

namespace Varkhold
{

namespace
{

bool FitsIn(size_t size, uint32_t width, uint32_t height, uint32_t row_length)
{
	if (height == 0)
		return true;
	// The last row starts at (height - 1) * row_length and needs width pixels from there.
	return row_length >= width && size_t(height - 1) * row_length + width <= size;
}

void ScaleRow(const uint32_t* frame_row, uint32_t frame_width, uint32_t pixel_size, uint32_t* surface_row, uint32_t surface_width)
{
	const uint32_t whole_blocks = std::min(frame_width, surface_width / pixel_size);
	uint32_t* out = surface_row;
	if (pixel_size == 1)
	{
		std::memcpy(out, frame_row, whole_blocks * sizeof(uint32_t));
		out += whole_blocks;
	}
	else
	{
		for (uint32_t frame_x = 0; frame_x < whole_blocks; ++frame_x)
			out = std::fill_n(out, pixel_size, frame_row[frame_x]);
	}
	// The rest is a cut block of the next frame pixel, or the last frame pixel repeated.
	const uint32_t rest_pixel = whole_blocks < frame_width ? frame_row[whole_blocks] : frame_row[frame_width - 1];
	// Frame width 3, pixel size 3, surface width 8: two whole blocks fill 6 pixels, then frame
	// pixel 2 fills the last 2.
	std::fill(out, surface_row + surface_width, rest_pixel);
}

} // namespace

void ScaleFrameToSurface(
	const PixelRect<const uint32_t>& frame, uint32_t pixel_size, const PixelRect<uint32_t>& surface)
{
	if (frame.width == 0 || frame.height == 0 || pixel_size == 0)
		return;
	if (!FitsIn(frame.pixels.size(), frame.width, frame.height, frame.row_length) ||
		!FitsIn(surface.pixels.size(), surface.width, surface.height, surface.row_length))
		return;

	// No frame row index can equal ~0u, so the first surface row is always scaled.
	uint32_t previous_frame_y = ~0u;
	for (uint32_t y = 0; y < surface.height; ++y)
	{
		const uint32_t frame_y = std::min(y / pixel_size, frame.height - 1);
		uint32_t* const surface_row = surface.pixels.data() + size_t(y) * surface.row_length;
		if (frame_y == previous_frame_y)
			std::memcpy(surface_row, surface_row - surface.row_length, surface.width * sizeof(uint32_t));
		else
			ScaleRow(frame.pixels.data() + size_t(frame_y) * frame.row_length, frame.width, pixel_size, surface_row, surface.width);
		previous_frame_y = frame_y;
	}
}

} // namespace Varkhold
