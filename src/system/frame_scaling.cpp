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
	return row_length >= width && size_t(height - 1) * row_length + width <= size;
}

void ScaleRow(const uint32_t* frame_row, uint32_t frame_width, uint32_t pixel_size, uint32_t* surface_row, uint32_t surface_width)
{
	uint32_t x = 0;
	for (uint32_t frame_x = 0; frame_x < frame_width && x < surface_width; ++frame_x)
	{
		const uint32_t block_end = std::min(x + pixel_size, surface_width);
		std::fill(surface_row + x, surface_row + block_end, frame_row[frame_x]);
		x = block_end;
	}
	std::fill(surface_row + x, surface_row + surface_width, frame_row[frame_width - 1]);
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
