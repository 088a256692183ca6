/*
 * Tests for the software rasterizer's auxiliary buffers: how the depth buffer, its six-level
 * minimum hierarchy and the occlusion bitmap with three levels of 16-bit cells are sized from the
 * viewport, and what the occlusion clear leaves in them. The box queries against both hierarchies
 * are checked, including a comparison with a brute-force scan of the depth values. Screen
 * blending, shadow triangles and the debug views are checked too. Each test builds its own guarded
 * frame or pixel array, so no state passes between tests.
 */
#include "rasterizer_test_frame.h"

#include <algorithm>
#include <random>

namespace Varkhold
{

using TestSupport::GuardedFrame;
using TestSupport::V;

namespace
{

// Expected buffer sizes for one viewport, written out by hand rather than computed by the same
// formulas the rasterizer uses.
struct SizeCase
{
	uint32_t width, height;
	uint32_t depth_row_width;
	// Width and height of each depth hierarchy level, with level 0 first.
	uint32_t depth_levels[6][2];
	// The bitmap holds one bit per pixel, padded to a multiple of 256 in both directions: 640
	// pixels give 768 bits, or 96 bytes, and 480 rows give 512.
	uint32_t occlusion_row_bytes, occlusion_rows;
	// Cells of level l cover squares of 4 << 2l pixels, that is 16, 64 or 256, so at 640x480 they
	// give 768/16 by 512/16 = 48x32 cells, then 12x8, then 3x2.
	uint32_t occlusion_levels[3][2];
};

} // namespace

TEST(RasterizerBuffers, SizesFollowTheViewport)
{
	// Depth level 0 is a quarter of the viewport, rounded up, and each later level is half the
	// previous one, rounded up: 641/4 gives 161, and 15/2 gives 8. An odd width gets one padding
	// column in the depth rows, so 641 becomes 642 and 37 becomes 38.
	const SizeCase cases[] = {
		{640, 480, 640, {{160, 120}, {80, 60}, {40, 30}, {20, 15}, {10, 8}, {5, 4}}, 96, 512, {{48, 32}, {12, 8}, {3, 2}}},
		{641, 480, 642, {{161, 120}, {81, 60}, {41, 30}, {21, 15}, {11, 8}, {6, 4}}, 96, 512, {{48, 32}, {12, 8}, {3, 2}}},
		{37, 23, 38, {{10, 6}, {5, 3}, {3, 2}, {2, 1}, {1, 1}, {1, 1}}, 32, 256, {{16, 16}, {4, 4}, {1, 1}}},
	};
	for (const SizeCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
		std::vector<uint32_t> pixels(c.width * c.height);
		Rasterizer r(c.width, c.height, c.width, pixels.data());
		EXPECT_EQ(r.GetDepthRowWidth(), c.depth_row_width);
		// The storage holds the full-resolution depth rows and, after them, every level's cells.
		size_t storage = size_t(c.depth_row_width) * c.height;
		for (uint32_t k = 0; k < 6; ++k)
		{
			EXPECT_EQ(r.GetDepthLevel(k).width, c.depth_levels[k][0]) << k;
			EXPECT_EQ(r.GetDepthLevel(k).height, c.depth_levels[k][1]) << k;
			storage += c.depth_levels[k][0] * c.depth_levels[k][1];
		}
		EXPECT_EQ(r.GetDepthStorageSize(), storage);
		EXPECT_EQ(r.GetOcclusionRowBytes(), c.occlusion_row_bytes);
		EXPECT_EQ(r.GetOcclusionRows(), c.occlusion_rows);
		for (uint32_t l = 1; l <= 3; ++l)
		{
			EXPECT_EQ(r.GetOcclusionLevel(l).width, c.occlusion_levels[l - 1][0]) << l;
			EXPECT_EQ(r.GetOcclusionLevel(l).height, c.occlusion_levels[l - 1][1]) << l;
		}
	}
}

TEST(RasterizerBuffers, OcclusionClearMarksOnlyTheOutsideAt640x480)
{
	GuardedFrame frame(640, 480);
	Rasterizer& r = frame.R();
	// Bit x of row y lives in byte y*96 + x/8, at position x&7. The clear sets exactly the bits
	// that lie beyond the viewport.
	for (uint32_t y = 0; y < 512; ++y)
		for (uint32_t x = 0; x < 768; ++x)
		{
			const bool expected = x >= 640 || y >= 480;
			const bool set = (r.GetOcclusionBitmap()[y * 96 + (x >> 3)] >> (x & 7)) & 1;
			if (set != expected)
				FAIL() << "bitmap bit at " << x << "," << y;
		}

	const auto cell = [&](uint32_t level, uint32_t x, uint32_t y)
	{ return r.GetOcclusionLevel(level).cells[y * r.GetOcclusionLevel(level).width + x]; };
	for (uint32_t y = 0; y < 32; ++y)
		for (uint32_t x = 0; x < 48; ++x)
			EXPECT_EQ(cell(1, x, y), (x >= 40 || y >= 30) ? 0xFFFF : 0) << x << "," << y;
	// A level-2 cell spans 64 pixels in 4x4 blocks of 16, with bit = row*4 + column. Row 7 covers
	// pixels 448..511, and its last two block rows start at 480 and 496, which are outside, so
	// bits 8..15 give 0xFF00.
	for (uint32_t y = 0; y < 8; ++y)
		for (uint32_t x = 0; x < 12; ++x)
		{
			uint16_t expected = 0;
			if (x >= 10)
				expected = 0xFFFF;
			else if (y == 7)
				expected = 0xFF00;
			EXPECT_EQ(cell(2, x, y), expected) << x << "," << y;
		}
	// A level-3 cell at x 2 spans 512..767, and its blocks start at 512, 576, 640 and 704. Columns
	// 2 and 3 of every row are outside, which gives 0xCCCC.
	for (uint32_t y = 0; y < 2; ++y)
		for (uint32_t x = 0; x < 3; ++x)
			EXPECT_EQ(cell(3, x, y), x == 2 ? 0xCCCC : 0) << x << "," << y;
}

TEST(RasterizerBuffers, OcclusionClearMarksOnlyTheOutsideAtOddSizes)
{
	for (const auto& [width, height] : {std::pair{641u, 480u}, std::pair{37u, 23u}, std::pair{256u, 1u}})
	{
		GuardedFrame frame(width, height);
		Rasterizer& r = frame.R();
		for (uint32_t y = 0; y < r.GetOcclusionRows(); ++y)
			for (uint32_t x = 0; x < r.GetOcclusionRowBytes() * 8; ++x)
				ASSERT_EQ((r.GetOcclusionBitmap()[y * r.GetOcclusionRowBytes() + (x >> 3)] >> (x & 7)) & 1,
					(x >= width || y >= height) ? 1 : 0)
					<< width << "x" << height << " at " << x << "," << y;
		for (uint32_t level = 1; level <= 3; ++level)
		{
			const Rasterizer::OcclusionLevel& l = r.GetOcclusionLevel(level);
			const uint32_t cell = 4u << (2 * level), sub = cell / 4;
			for (uint32_t cy = 0; cy < l.height; ++cy)
				for (uint32_t cx = 0; cx < l.width; ++cx)
				{
					uint16_t expected = 0;
					for (uint32_t bit = 0; bit < 16; ++bit)
						if (cx * cell + (bit & 3) * sub >= width || cy * cell + (bit >> 2) * sub >= height)
							expected = uint16_t(expected | (1u << bit));
					ASSERT_EQ(l.cells[cy * l.width + cx], expected) << width << "x" << height << " level " << level;
				}
		}
	}
}

TEST(RasterizerBuffers, OcclusionTestLevelDependsOnBoxSize)
{
	GuardedFrame frame(640, 480);
	Rasterizer& r = frame.R();
	// Pixels 100-179 of the top 16 rows are covered: whole 4 × 4 blocks, but
	// not whole 16-pixel cells at either end.
	std::vector<uint32_t> texel(1, 0xFF00FF00);
	r.SetTexture(1, 1, texel.data());
	const RasterizerVertex wall[4] = {V(100, 0), V(180, 0), V(180, 16), V(100, 16)};
	r.DrawPerspectiveTexturedPolygon<TexturedModes::c_static_wall>(wall, 4, true);
	r.UpdateOcclusionHierarchy(wall, 4, false);

	const RasterizerVertex narrow[2] = {V(100, 0), V(170.5, 15.5)}; // 71 pixels: 4 × 4 bits
	const RasterizerVertex wide[2] = {V(100, 0), V(171.5, 15.5)}; // 72 pixels: whole cells
	// The narrow box is answered from block bits and is fully covered. The wide box is tested on
	// whole 16-pixel cells; the cell at 96..111 is only partly covered, so the box comes out
	// visible. A false "visible" is allowed, a false "hidden" is not.
	EXPECT_TRUE(r.IsOccluded(narrow, 2));
	EXPECT_FALSE(r.IsOccluded(wide, 2));
	// An empty vertex list, and a box lying only in the pre-covered area beyond the viewport, both
	// count as hidden.
	EXPECT_TRUE(r.IsOccluded(nullptr, 0));
	const RasterizerVertex outside[2] = {V(700, 10), V(760, 20)};
	EXPECT_TRUE(r.IsOccluded(outside, 2));
}

TEST(RasterizerBuffers, DepthHierarchyHoldsBlockMinima)
{
	std::mt19937 random(7);
	for (const auto& [width, height] : {std::pair{641u, 97u}, std::pair{203u, 117u}, std::pair{64u, 64u}})
	{
		GuardedFrame frame(width, height);
		Rasterizer& r = frame.R();
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = 0; x < width; ++x)
				frame.Depth(x, y) = uint16_t(1000 + random() % 60000);
		// The padding column of an odd width must never matter.
		if (r.GetDepthRowWidth() != width)
			for (uint32_t y = 0; y < height; ++y)
				frame.Depth(width, y) = 0;
		r.BuildDepthHierarchy();
		for (uint32_t k = 0; k < 6; ++k)
		{
			const Rasterizer::DepthLevel& level = r.GetDepthLevel(k);
			// A level-k cell holds the minimum over a square of 4 << k pixels, clipped at the
			// viewport edge. Depth values start at 1000, so 0xFFFF is never a real minimum.
			const uint32_t cell = 4u << k;
			for (uint32_t cy = 0; cy < level.height; ++cy)
				for (uint32_t cx = 0; cx < level.width; ++cx)
				{
					uint16_t expected = 0xFFFF;
					for (uint32_t y = cy * cell; y < std::min(height, (cy + 1) * cell); ++y)
						for (uint32_t x = cx * cell; x < std::min(width, (cx + 1) * cell); ++x)
							expected = std::min(expected, frame.Depth(x, y));
					ASSERT_EQ(level.cells[cy * level.width + cx], expected) << width << " level " << k;
				}
		}
	}
}

// Stored depth is 2^28 / z with z in 16.16 fixed point, so a larger value is nearer: 2048 is 2
// units. The object is hidden only when every pixel under its box holds a value at least equal to
// its own. The hierarchy may report visible when in fact hidden, but never the reverse.
TEST(RasterizerBuffers, DepthOcclusionNeverHidesWhatBruteForceShows)
{
	const uint32_t width = 320, height = 200;
	GuardedFrame frame(width, height);
	Rasterizer& r = frame.R();
	std::mt19937 random(11);
	for (int scene = 0; scene < 20; ++scene)
	{
		// Blocky depth: a few rectangles of random depth over a far background.
		for (uint32_t y = 0; y < height; ++y)
			for (uint32_t x = 0; x < width; ++x)
				frame.Depth(x, y) = 300;
		for (int i = 0; i < 6; ++i)
		{
			const uint32_t x0 = uint32_t(random() % width), y0 = uint32_t(random() % height);
			const uint32_t x1 = std::min(width, x0 + uint32_t(random() % 200));
			const uint32_t y1 = std::min(height, y0 + uint32_t(random() % 150));
			const uint16_t value = uint16_t(200 + random() % 4000);
			for (uint32_t y = y0; y < y1; ++y)
				for (uint32_t x = x0; x < x1; ++x)
					frame.Depth(x, y) = value;
		}
		r.BuildDepthHierarchy();
		for (int test = 0; test < 300; ++test)
		{
			const int32_t x0 = int32_t(random() % (width << 16)), y0 = int32_t(random() % (height << 16));
			// The box corners are in 16.16 fixed point, clamped to the last pixel of the frame.
			const int32_t x1 = std::min<int32_t>(int32_t(width << 16) - 1, x0 + int32_t(random() % (width << 16)));
			const int32_t y1 = std::min<int32_t>(int32_t(height << 16) - 1, y0 + int32_t(random() % (height << 16)));
			// z starts above 4096 so that 2^28 / z stays within 16 bits.
			const int32_t z = int32_t(4097 + random() % (1 << 22));
			const uint32_t object_value = uint32_t((int64_t(1) << 28) / z);
			bool hidden = true;
			for (int32_t y = y0 >> 16; y <= y1 >> 16 && hidden; ++y)
				for (int32_t x = x0 >> 16; x <= x1 >> 16 && hidden; ++x)
					hidden = frame.Depth(uint32_t(x), uint32_t(y)) >= object_value;
			if (r.IsDepthOccluded(x0, y0, x1, y1, z))
			{
				ASSERT_TRUE(hidden) << x0 << " " << y0 << " " << x1 << " " << y1 << " " << z;
			}
		}
	}
}

TEST(RasterizerBuffers, DepthOcclusionAtEqualDepthCountsAsHidden)
{
	GuardedFrame frame(64, 64);
	Rasterizer& r = frame.R();
	for (uint32_t y = 0; y < 64; ++y)
		for (uint32_t x = 0; x < 64; ++x)
			frame.Depth(x, y) = 2048; // everything at 2 units
	r.BuildDepthHierarchy();
	const int32_t two_units = 2 << 16;
	EXPECT_TRUE(r.IsDepthOccluded(0, 0, 10 << 16, 10 << 16, two_units));
	// 2^28 / (131072 - 64) floors to 2049, which is nearer than the stored 2048, so the object is
	// visible.
	EXPECT_FALSE(r.IsDepthOccluded(0, 0, 10 << 16, 10 << 16, two_units - 64));
	// Nearer than 1/16 unit does not fit the depth range and is never hidden.
	EXPECT_FALSE(r.IsDepthOccluded(0, 0, 10 << 16, 10 << 16, 4096));
	EXPECT_FALSE(r.IsDepthOccluded(0, 0, 10 << 16, 10 << 16, -5));
}

TEST(RasterizerBuffers, BlendScreenMixesEveryPixelOfThePitch)
{
	std::vector<uint32_t> pixels(4 * 3, 0x11204080);
	Rasterizer r(3, 4, 3, pixels.data());
	r.BlendScreen(0x00FF00FF, 0);
	// With alpha 0 the colour is unchanged. The top byte is not compared.
	EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x204080u);
	r.BlendScreen(0x00FF00FF, 255);
	// (c × 255 + p) >> 8 per byte: 0xFF→(0xFF×255+0x80)>>8, 0→0x40>>8, 0xFF→(0xFF×255+0x20)>>8
	const uint32_t expected = ((0xFF * 255 + 0x80) >> 8) | (((0 * 255 + 0x40) >> 8) << 8) | (((0xFF * 255 + 0x20) >> 8) << 16);
	for (uint32_t p : pixels)
		EXPECT_EQ(p & 0xFFFFFF, expected);
}

TEST(RasterizerBuffers, ShadowDarkensOnlyPixelsBehindIt)
{
	GuardedFrame frame(32, 32, 0x00808080);
	Rasterizer& r = frame.R();
	for (uint32_t y = 0; y < 32; ++y)
		for (uint32_t x = 0; x < 32; ++x)
			frame.Depth(x, y) = x < 16 ? 1024 : 4096; // 4 units on the left, 1 unit on the right
	// The triangle lies at depth 2 and covers the whole frame. Pixels on the left sit at 4 units,
	// behind it, and their channels halve from 0x80 to 0x40; pixels on the right sit at 1 unit, in
	// front, and stay unchanged.
	const RasterizerVertex triangle[3] = {V(-10, -10, 0, 0, 2), V(60, -10, 0, 0, 2), V(-10, 60, 0, 0, 2)};
	r.DrawShadowTriangle(triangle);
	EXPECT_EQ(frame.At(2, 2), 0x00404040u);
	EXPECT_EQ(frame.At(20, 2), 0x00808080u);
	EXPECT_EQ(frame.Depth(2, 2), 1024); // no depth written
	frame.ExpectGuardsIntact();
}

TEST(RasterizerBuffers, DebugViewsPaintTheirPhase)
{
	GuardedFrame frame(32, 32, 0x12345678);
	Rasterizer& r = frame.R();
	frame.Depth(0, 0) = 0x100;
	frame.Depth(1, 0) = 0x5000;
	r.DebugDrawDepthHierarchy(7); // (7 + 1) & 7 = 0: nothing
	EXPECT_EQ(frame.At(0, 0), 0x12345678u);
	r.DebugDrawDepthHierarchy(0); // the depth buffer itself
	// Phase 0 paints each pixel grey from its own depth value. The larger value, 0x5000, saturates
	// at white.
	EXPECT_EQ(frame.At(0, 0), 0x04040404u);
	EXPECT_EQ(frame.At(1, 0), 0xFFFFFFFFu);
	r.DebugDrawOcclusionBuffer(0); // the bitmap: nothing covered inside the viewport
	EXPECT_EQ(frame.At(5, 5), 0u);
	frame.ExpectGuardsIntact();
}

} // namespace Varkhold
