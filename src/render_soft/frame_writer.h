#pragma once

#include "system/rendering_context.h"

#include <algorithm>
#include <cstdint>

namespace Varkhold
{

// Writes palette colours into the software frame. Every write is cut at the
// viewport, so callers may pass any position.
class FrameWriter
{
public:
	explicit FrameWriter(const RenderingContextSoft& context)
		: context_(context)
	{
	}

	int Width() const { return int(context_.viewport_size.width); }
	int Height() const { return int(context_.viewport_size.height); }

	uint32_t Color(uint8_t index) const { return context_.color_table != nullptr ? (*context_.color_table)[index] : 0u; }

	bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

	uint32_t& Pixel(int x, int y) const { return context_.pixels[size_t(y) * context_.row_length + size_t(x)]; }

	// The rectangle [x0, x1) x [y0, y1), cut at the viewport; the function gets each pixel.
	template <typename Function>
	void ForEachPixel(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Function&& function) const
	{
		if (context_.pixels == nullptr)
			return;
		const int left = int(std::clamp<int64_t>(x0, 0, Width()));
		const int right = int(std::clamp<int64_t>(x1, 0, Width()));
		const int top = int(std::clamp<int64_t>(y0, 0, Height()));
		const int bottom = int(std::clamp<int64_t>(y1, 0, Height()));
		for (int y = top; y < bottom; ++y)
			for (int x = left; x < right; ++x)
				function(x, y, Pixel(x, y));
	}

	void FillRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t color) const
	{
		ForEachPixel(x0, y0, x1, y1, [color](int, int, uint32_t& pixel) { pixel = color; });
	}

	// A size x size block with its top-left corner at (x, y).
	void FillBlock(int64_t x, int64_t y, uint32_t size, uint32_t color) const
	{
		FillRect(x, y, x + size, y + size, color);
	}

	// Byte-wise average of two pixels.
	static uint32_t Blend(uint32_t pixel, uint32_t color)
	{
		return (pixel & color) + (((pixel ^ color) >> 1) & 0x7F7F7F7Fu);
	}

	const RenderingContextSoft& Context() const { return context_; }

private:
	RenderingContextSoft context_;
};

} // namespace Varkhold
