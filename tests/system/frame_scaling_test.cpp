/*
 * Tests ScaleFrameToSurface, which enlarges a frame by an integer pixel size into a surface. Each
 * frame pixel holds its own position, so every output pixel shows which source pixel it came from.
 * A guard pixel after each surface row catches writes past the surface width. Expected surface
 * pixel (x, y) is frame pixel (min(x / size, width - 1), min(y / size, height - 1)).
 */
#include "system/frame_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Varkhold
{
namespace
{

// A frame whose pixel (x, y) holds 100 * y + x.
std::vector<uint32_t> MakeFrame(uint32_t width, uint32_t height, uint32_t row_length)
{
	// Pixels past the frame width keep the fill value, so any copy taken from the padding would
	// show up in the output.
	std::vector<uint32_t> frame(size_t(row_length) * height, 0xDEAD);
	for (uint32_t y = 0; y < height; ++y)
		for (uint32_t x = 0; x < width; ++x)
			frame[y * row_length + x] = 100 * y + x;
	return frame;
}

// The surface, with a guard pixel past each row's used width.
struct Surface
{
	uint32_t width, height, row_length;
	std::vector<uint32_t> pixels;

	// row_length is width + 1, so pixel (width, y) is the guard, and every pixel starts as all
	// ones.
	Surface(uint32_t w, uint32_t h) : width(w), height(h), row_length(w + 1), pixels(size_t(w + 1) * h, 0xFFFFFFFF) {}
	uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * row_length + x]; }
	PixelRect<uint32_t> Rect() { return {pixels, width, height, row_length}; }
};

TEST(FrameScaling, OddSurfaceRepeatsLastColumnAndRow)
{
	const std::vector<uint32_t> frame = MakeFrame(2, 2, 4);
	Surface surface(5, 5);
	// A 2x2 frame at size 2 fills only the 4x4 corner. Column 4 and row 4 lie past it and must
	// repeat the last frame column and row.
	ScaleFrameToSurface({frame, 2, 2, 4}, 2, surface.Rect());

	const uint32_t expected[5][5] = {
		{0, 0, 1, 1, 1},
		{0, 0, 1, 1, 1},
		{100, 100, 101, 101, 101},
		{100, 100, 101, 101, 101},
		{100, 100, 101, 101, 101},
	};
	for (uint32_t y = 0; y < 5; ++y)
	{
		for (uint32_t x = 0; x < 5; ++x)
			EXPECT_EQ(surface.At(x, y), expected[y][x]) << x << "," << y;
		EXPECT_EQ(surface.At(5, y), 0xFFFFFFFFu) << "row guard " << y;
	}
}

TEST(FrameScaling, MatchesBlockRuleAtOddSizes)
{
	struct Case
	{
		uint32_t frame_width, frame_height, pixel_size, surface_width, surface_height;
	};
	const Case cases[] = {
		{320, 240, 2, 641, 480},
		{320, 240, 2, 640, 481},
		{213, 160, 3, 641, 482},
		{7, 5, 4, 29, 21},
		{3, 3, 1, 3, 3},
		{5, 4, 3, 7, 5}, // surface smaller than the enlarged frame: clipped
		{320, 240, 1, 100, 50},
	};
	for (const Case& c : cases)
	{
		// Rounds the row length up to a multiple of 4, so padded frame rows are covered too; for
		// example, 213 becomes 216.
		const uint32_t row_length = (c.frame_width + 3) & ~3u;
		const std::vector<uint32_t> frame = MakeFrame(c.frame_width, c.frame_height, row_length);
		Surface surface(c.surface_width, c.surface_height);
		ScaleFrameToSurface({frame, c.frame_width, c.frame_height, row_length}, c.pixel_size, surface.Rect());

		bool all_match = true;
		for (uint32_t y = 0; y < c.surface_height; ++y)
		{
			const uint32_t fy = std::min(y / c.pixel_size, c.frame_height - 1);
			for (uint32_t x = 0; x < c.surface_width; ++x)
			{
				const uint32_t fx = std::min(x / c.pixel_size, c.frame_width - 1);
				all_match = all_match && surface.At(x, y) == 100 * fy + fx;
			}
			all_match = all_match && surface.At(c.surface_width, y) == 0xFFFFFFFFu;
		}
		EXPECT_TRUE(all_match) << c.frame_width << "x" << c.frame_height << " x" << c.pixel_size << " -> "
							   << c.surface_width << "x" << c.surface_height;
	}
}

TEST(FrameScaling, BuffersTooSmallForTheirSizesAreNotTouched)
{
	const std::vector<uint32_t> frame = MakeFrame(4, 4, 4);
	Surface surface(8, 8);
	const std::vector<uint32_t> before = surface.pixels;

	// Spans shorter than their width, height and row length need must leave the surface unchanged:
	// 10 elements where 16 are needed, and 20 where an 8x8 surface with rows of 9 needs 72.
	ScaleFrameToSurface({std::span(frame).first(10), 4, 4, 4}, 2, surface.Rect());
	EXPECT_EQ(surface.pixels, before);

	PixelRect<uint32_t> short_surface = surface.Rect();
	short_surface.pixels = short_surface.pixels.first(20);
	ScaleFrameToSurface({frame, 4, 4, 4}, 2, short_surface);
	EXPECT_EQ(surface.pixels, before);
}

} // namespace
} // namespace Varkhold
