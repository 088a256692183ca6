/*
 * Supports the rasterizer tests: GuardedFrame allocates a colour buffer with 24-value canary
 * margins on every side and gives the rasterizer a pointer to the inner rectangle with the padded
 * pitch. It also exposes pixel, depth and occlusion-bit accessors for checking results. Fx and V
 * turn doubles into 16.16 fixed-point vertices.
 */
#pragma once

#include "render_soft/rasterizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold::TestSupport
{

// A colour frame surrounded by guard rows and columns filled with a canary, and
// a rasterizer drawing into its inner part.
class GuardedFrame
{
public:
	static constexpr uint32_t c_guard = 24;
	static constexpr uint32_t c_canary = 0xDEADBEEF;

	// Only the inner width × height is filled; the margins keep the canary for ExpectGuardsIntact.
	GuardedFrame(uint32_t width, uint32_t height, uint32_t fill = 0)
		: width_(width), height_(height), pitch_(width + 2 * c_guard),
		  storage_(size_t(pitch_) * (height + 2 * c_guard), c_canary)
	{
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = 0; x < width; ++x)
				At(x, y) = fill;
		// The pointer skips c_guard rows and columns, and the pitch spans both margins, so any row
		// overrun lands in a guard column and is detected.
		rasterizer_ = std::make_unique<Rasterizer>(width, height, pitch_, &storage_[c_guard * pitch_ + c_guard]);
		// Cases read depth 0 and an unset coverage bit as "never drawn", so both buffers start
		// cleared.
		rasterizer_->ClearDepthBuffer();
		rasterizer_->ClearOcclusionBuffer();
	}

	Rasterizer& R() { return *rasterizer_; }
	uint32_t& At(uint32_t x, uint32_t y) { return storage_[(y + c_guard) * pitch_ + x + c_guard]; }
	uint16_t& Depth(uint32_t x, uint32_t y) { return R().GetDepthBuffer()[y * R().GetDepthRowWidth() + x]; }
	bool Covered(uint32_t x, uint32_t y)
	{
		// The bitmap holds one bit per pixel, lowest bit first within a byte; x = 13 reads bit 5
		// of byte 1.
		return (R().GetOcclusionBitmap()[y * R().GetOcclusionRowBytes() + (x >> 3)] >> (x & 7)) & 1;
	}

	// Every value outside the inner width × height rectangle is still the canary.
	void ExpectGuardsIntact() const
	{
		size_t damaged = 0;
		for (uint32_t y = 0; y < height_ + 2 * c_guard; ++y)
			for (uint32_t x = 0; x < pitch_; ++x)
			{
				const bool inside =
					x >= c_guard && x < c_guard + width_ && y >= c_guard && y < c_guard + height_;
				if (!inside && storage_[size_t(y) * pitch_ + x] != c_canary)
					++damaged;
			}
		EXPECT_EQ(damaged, 0u);
	}

private:
	uint32_t width_, height_, pitch_;
	std::vector<uint32_t> storage_;
	std::unique_ptr<Rasterizer> rasterizer_;
};

constexpr int32_t Fx(double value)
{
	// The conversion truncates toward zero: Fx(2.0) = 131072 and Fx(-0.5) = -32768.
	return int32_t(value * 65536.0);
}

inline RasterizerVertex V(double x, double y, double u = 0, double v = 0, double z = 2.0)
{
	// The default z of 2.0 gives the depth value 2048 that the textured cases expect.
	return {Fx(x), Fx(y), Fx(u), Fx(v), Fx(z)};
}

} // namespace Varkhold::TestSupport
