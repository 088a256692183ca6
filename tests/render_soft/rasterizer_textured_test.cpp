/*
 * Checks the pixel-exact output of the rasterizer's textured, floor and shadow paths. It covers
 * alpha testing, strict depth, lighting, blending, the weapon depth band, wall occlusion and sky
 * fill, and moving-wall coverage chunks. It also checks fill rules on shared edges and degenerate
 * polygons. The perspective cases project a wall through an analytic pinhole camera and compare
 * the sampled texels and depth values with exact reference values.
 */
#include "rasterizer_test_frame.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Varkhold
{

using TestSupport::GuardedFrame;
using TestSupport::V;
using namespace TexturedModes;

namespace
{

// 8 × 8 texture: texel (i, j) = opaque (j << 8 | i), column 3 transparent,
// column 5 the least opaque value.
std::vector<uint32_t> MakeTestTexture()
{
	// The low byte holds the column and the next byte the row, so a drawn pixel shows which texel
	// was sampled; with a texel-to-pixel square, pixel (7, 6) reads 0xFF000607.
	std::vector<uint32_t> texels(64);
	for (uint32_t j = 0; j < 8; ++j)
		for (uint32_t i = 0; i < 8; ++i)
			texels[j * 8 + i] = i == 3 ? 0x00FFFFFFu : (i == 5 ? 0x01000000u : 0xFF000000u | (j << 8) | i);
	return texels;
}

// A screen square mapped texel to pixel, at depth z.
struct Square
{
	RasterizerVertex corners[4];
	// The corners' u and v equal their offsets from (x, y), so for a square at the origin pixel
	// (x, y) samples texel (x, y).
	Square(double x, double y, double size, double z)
		: corners{V(x, y, 0, 0, z), V(x + size, y, size, 0, z), V(x + size, y + size, size, size, z),
			  V(x, y + size, 0, size, z)}
	{
	}
	// The square as two triangles sharing the diagonal 0-2.
	void Triangles(RasterizerVertex (&a)[3], RasterizerVertex (&b)[3]) const
	{
		// a covers the upper-right half, where x > y, and b the lower-left; the cases sample (6,
		// 1) from a and (1, 6) from b.
		a[0] = corners[0], a[1] = corners[1], a[2] = corners[2];
		b[0] = corners[0], b[1] = corners[2], b[2] = corners[3];
	}
};

// A larger value is nearer, and 0 is the cleared state.
constexpr uint16_t c_depth_at_2 = 2048; // 4096 / 2 units

} // namespace

TEST(RasterizerTextured, AlphaTestAndStrictDepth)
{
	const std::vector<uint32_t> texture = MakeTestTexture();
	GuardedFrame frame(16, 16, 0x00ABCDEF);
	Rasterizer& r = frame.R();
	r.SetTexture(8, 8, texture.data());
	// Depth must be strictly greater to draw: 2048 against 2048 fails, while 2048 against 2047
	// passes.
	frame.Depth(1, 1) = c_depth_at_2; // equal: not drawn
	frame.Depth(2, 1) = c_depth_at_2 - 1; // farther: drawn
	const Square square(0, 0, 8, 2);
	r.DrawPerspectiveTexturedPolygon<c_sprite>(square.corners, 4, true);

	EXPECT_EQ(frame.At(0, 0), 0xFF000000u);
	EXPECT_EQ(frame.At(7, 6), 0xFF000607u);
	EXPECT_EQ(frame.Depth(7, 6), c_depth_at_2);
	EXPECT_EQ(frame.At(3, 4), 0x00ABCDEFu); // transparent texel: nothing written
	// Alpha-tested pixels write no depth either.
	EXPECT_EQ(frame.Depth(3, 4), 0);
	EXPECT_EQ(frame.At(5, 4), 0x01000000u); // 0x01000000 is opaque
	EXPECT_EQ(frame.At(1, 1), 0x00ABCDEFu);
	EXPECT_EQ(frame.At(2, 1), 0xFF000102u);
	EXPECT_EQ(frame.At(8, 0), 0x00ABCDEFu); // outside the square
	EXPECT_FALSE(frame.Covered(0, 0)); // sprites write no occlusion
	frame.ExpectGuardsIntact();
}

TEST(RasterizerTextured, LightSaturatesAndClearsTheTopByte)
{
	const uint32_t texel = 0xFF0064C8; // bytes 200, 100, 0
	struct Case
	{
		int32_t light;
		uint32_t expected;
	};
	// Bytes are scaled per channel and capped at 255. With 2.0 (0x20000), 200 becomes 255 and 100
	// becomes 200, giving 0x0000C8FF. With 0.5, the result is 0x00003264. With 1.0, the texel is
	// unchanged apart from the top byte, which is always cleared.
	for (const Case& c : {Case{0x20000, 0x0000C8FF}, Case{0x8000, 0x00003264}, Case{0x10000, 0x000064C8}})
	{
		GuardedFrame frame(8, 8);
		Rasterizer& r = frame.R();
		r.SetTexture(1, 1, &texel);
		r.SetLight(c.light);
		RasterizerVertex a[3], b[3];
		Square(0, 0, 8, 2).Triangles(a, b);
		r.DrawAffineTexturedTriangle<c_model>(a);
		r.DrawPerspectiveTexturedTriangle<c_model>(b);
		EXPECT_EQ(frame.At(6, 1), c.expected) << c.light; // affine half
		EXPECT_EQ(frame.At(1, 6), c.expected) << c.light; // perspective half
	}
}

TEST(RasterizerTextured, BlendingAveragesBytesRoundingDown)
{
	const uint32_t texel = 0xFFFF0000;
	GuardedFrame frame(8, 8, 0);
	Rasterizer& r = frame.R();
	r.SetTexture(1, 1, &texel);
	RasterizerVertex a[3], b[3];
	Square(0, 0, 8, 2).Triangles(a, b);
	r.DrawAffineTexturedTriangle<c_model_blend>(a);
	// (0xFF + 0) / 2 rounds down to 0x7F, and the top byte is cleared.
	EXPECT_EQ(frame.At(6, 1), 0x007F0000u);
	// Only triangle a was drawn, so the lower-left half stays 0.
	EXPECT_EQ(frame.At(1, 6), 0u);
}

TEST(RasterizerTextured, WeaponDepthIsInTheTopQuarter)
{
	const std::vector<uint32_t> texture = MakeTestTexture();
	GuardedFrame frame(8, 8);
	Rasterizer& r = frame.R();
	for (uint32_t y = 0; y < 8; ++y)
		for (uint32_t x = 0; x < 8; ++x)
			frame.Depth(x, y) = 0xBFFF; // nearer than any world surface beyond 1/12 unit
	r.SetTexture(8, 8, texture.data());
	RasterizerVertex a[3], b[3];
	Square(0, 0, 8, 100).Triangles(a, b); // far away, yet drawn over
	r.DrawPerspectiveTexturedTriangle<c_weapon>(a);
	EXPECT_EQ(frame.At(6, 1), 0x00000106u);
	// The expected value is 2^43 / (100 << 16) = 1342177, then >> 17 gives 10, which is 1024 / z
	// truncated; OR-ing with 0xC000 gives 0xC00A. This beats the prefilled 0xBFFF even though z =
	// 100 is far.
	EXPECT_EQ(frame.Depth(6, 1), 0xC000 | (((int64_t(1) << 43) / (100 << 16)) >> 17));
}

TEST(RasterizerTextured, WallsWriteOcclusionAndSkyFillsTheRest)
{
	const uint32_t wall_texel = 0xFF111111, sky_texel = 0xFF222222, later_texel = 0xFF333333;
	GuardedFrame frame(64, 8);
	Rasterizer& r = frame.R();
	r.SetTexture(1, 1, &wall_texel);
	const RasterizerVertex wall[4] = {V(3, 0), V(37, 0), V(37, 8), V(3, 8)};
	r.DrawPerspectiveTexturedPolygon<c_static_wall>(wall, 4, true);
	for (uint32_t x = 0; x < 64; ++x)
		EXPECT_EQ(frame.Covered(x, 4), x >= 3 && x < 37) << x;
	EXPECT_EQ(frame.Depth(20, 4), c_depth_at_2);

	// A second wall over the same place draws nothing: its pixels are covered.
	r.SetTexture(1, 1, &later_texel);
	// z = 5 gives depth 819, which loses to 2048 anyway.
	const RasterizerVertex behind[4] = {V(0, 0, 0, 0, 5), V(40, 0, 0, 0, 5), V(40, 8, 0, 0, 5), V(0, 8, 0, 0, 5)};
	r.DrawPerspectiveTexturedPolygon<c_static_wall>(behind, 4, true);
	EXPECT_EQ(frame.At(20, 4), wall_texel);
	EXPECT_EQ(frame.At(1, 4), later_texel);

	r.SetTexture(1, 1, &sky_texel);
	const RasterizerVertex sky[4] = {V(0, 0), V(64, 0), V(64, 8), V(0, 8)};
	// The sky keeps the wall at column 20 and fills uncovered column 50.
	r.DrawPerspectiveTexturedPolygon<c_sky>(sky, 4, true);
	EXPECT_EQ(frame.At(20, 4), wall_texel);
	EXPECT_EQ(frame.At(50, 4), sky_texel);
	EXPECT_FALSE(frame.Covered(50, 4)); // the sky writes neither occlusion nor depth
	EXPECT_EQ(frame.Depth(50, 4), 0);
	frame.ExpectGuardsIntact();
}

TEST(RasterizerTextured, MovingWallSetsWholeChunksAfterDrawing)
{
	const uint32_t wall_texel = 0xFF555555;
	GuardedFrame frame(64, 4);
	Rasterizer& r = frame.R();
	// Something nearer hides one pixel of the head (5-15), of the chunk (16-31)
	// and of the tail (32-39).
	frame.Depth(8, 1) = frame.Depth(20, 1) = frame.Depth(35, 1) = 0xFFFF;
	r.SetTexture(1, 1, &wall_texel);
	const RasterizerVertex wall[4] = {V(5, 0), V(40, 0), V(40, 4), V(5, 4)};
	r.DrawPerspectiveTexturedPolygon<c_moving_wall>(wall, 4, true);
	EXPECT_NE(frame.At(20, 1), wall_texel);
	for (uint32_t x = 0; x < 64; ++x)
		EXPECT_EQ(frame.Covered(x, 1), x >= 5 && x < 40 && x != 8 && x != 35) << x;
	// Row 2 has nothing nearer, so column 8 is covered there.
	EXPECT_TRUE(frame.Covered(8, 2));
}

TEST(RasterizerTextured, SplitQuadCoversEveryPixelExactlyOnce)
{
	std::mt19937 random(3);
	std::uniform_real_distribution<double> coordinate(-20.0, 84.0);
	for (int quad = 0; quad < 200; ++quad)
	{
		// A convex quadrilateral: four points on an ellipse in angle order.
		const double cx = coordinate(random), cy = coordinate(random);
		const double rx = 1 + std::abs(coordinate(random)) / 2, ry = 1 + std::abs(coordinate(random)) / 2;
		double angles[4];
		for (double& a : angles)
			a = std::uniform_real_distribution<double>(0, 6.283185307)(random);
		std::sort(angles, angles + 4);
		RasterizerVertex corners[4];
		for (int i = 0; i < 4; ++i)
			corners[i] = V(cx + rx * std::cos(angles[i]), cy + ry * std::sin(angles[i]));

		GuardedFrame frame(64, 64, 0xFFFFFFFF);
		Rasterizer& r = frame.R();
		const RasterizerVertex a[3] = {corners[0], corners[1], corners[2]};
		const RasterizerVertex b[3] = {corners[0], corners[2], corners[3]};
		r.DrawShadowTriangle(a);
		r.DrawShadowTriangle(b);

		// The same quad as one polygon covers the same pixels.
		const uint32_t texel = 0xFF000000;
		GuardedFrame polygon_frame(64, 64, 0xFFFFFFFF);
		polygon_frame.R().SetTexture(1, 1, &texel);
		// Increasing angles run clockwise on a y-down screen.
		polygon_frame.R().DrawPerspectiveTexturedPolygon<c_static_wall>(corners, 4, true);

		for (uint32_t y = 0; y < 64; ++y)
			for (uint32_t x = 0; x < 64; ++x)
			{
				const uint32_t p = frame.At(x, y);
				// A shadow pass turns 0xFFFFFFFF into 0x7F7F7F7F, so a pixel touched by both
				// triangles along the shared diagonal would no longer read that value.
				ASSERT_TRUE(p == 0xFFFFFFFF || p == 0x7F7F7F7F) << "pixel drawn twice at " << x << "," << y;
				// The two triangles together must cover exactly the polygon's pixels, so the
				// shared fill rule leaves no gaps and no overlap.
				ASSERT_EQ(p == 0x7F7F7F7F, polygon_frame.At(x, y) == texel) << x << "," << y;
			}
		frame.ExpectGuardsIntact();
		polygon_frame.ExpectGuardsIntact();
	}
}

TEST(RasterizerTextured, PolygonWithHorizontalTopEdgeIsDrawn)
{
	const uint32_t texel = 0xFF000001;
	for (bool winding : {true, false})
	{
		GuardedFrame frame(16, 16);
		Rasterizer& r = frame.R();
		r.SetTexture(1, 1, &texel);
		const RasterizerVertex clockwise[4] = {V(2, 2), V(10, 2), V(10, 6), V(2, 6)};
		const RasterizerVertex counter[4] = {V(2, 2), V(2, 6), V(10, 6), V(10, 2)};
		r.DrawPerspectiveTexturedPolygon<c_sprite>(winding ? clockwise : counter, 4, winding);
		for (uint32_t y = 0; y < 16; ++y)
			for (uint32_t x = 0; x < 16; ++x)
				EXPECT_EQ(frame.At(x, y) == texel, x >= 2 && x < 10 && y >= 2 && y < 6) << x << "," << y;
	}
}

TEST(RasterizerTextured, FlatPolygonsDrawNothing)
{
	const uint32_t texel = 0xFF000001;
	GuardedFrame frame(16, 16);
	Rasterizer& r = frame.R();
	r.SetTexture(1, 1, &texel);
	const RasterizerVertex flat[4] = {V(1, 5), V(9, 5), V(12, 5), V(3, 5)};
	r.DrawPerspectiveTexturedPolygon<c_sprite>(flat, 4, true);
	// The triangle calls read only the first three vertices, which are collinear.
	r.DrawPerspectiveTexturedTriangle<c_model>(flat);
	r.DrawAffineTexturedTriangle<c_model>(flat);
	r.DrawFloorPolygon(flat, 4, true);
	// Wrong winding: the chains cross and no span has a positive width.
	const RasterizerVertex square[4] = {V(2, 2), V(10, 2), V(10, 6), V(2, 6)};
	r.DrawPerspectiveTexturedPolygon<c_sprite>(square, 4, false);
	for (uint32_t y = 0; y < 16; ++y)
		for (uint32_t x = 0; x < 16; ++x)
			ASSERT_EQ(frame.At(x, y), 0u);
}

namespace
{

// A wall seen at an angle by a pinhole camera at the origin looking along +z
// (screen x = 128 + 100 x / z, y = 32 + 100 y / z); texel (u, v) of its 256 × 64
// texture holds v << 8 | u.
struct PerspectiveWall
{
	static constexpr double c_focal = 100.0, c_centre_x = 128.0, c_centre_y = 32.0, c_half_height = 0.3;
	// a is the near end, at z = 1, and b the far end, at z = 8.
	double ax = -1.2, az = 1.0, bx = 2.5, bz = 8.0;

	RasterizerVertex corners[4];
	std::vector<uint32_t> texture = std::vector<uint32_t>(256 * 64);

	PerspectiveWall()
	{
		corners[0] = Project(ax, -c_half_height, az, 0, 0);
		corners[1] = Project(bx, -c_half_height, bz, 256, 0);
		corners[2] = Project(bx, c_half_height, bz, 256, 64);
		corners[3] = Project(ax, c_half_height, az, 0, 64);
		for (uint32_t v = 0; v < 64; ++v)
			for (uint32_t u = 0; u < 256; ++u)
				texture[v * 256 + u] = 0xFF000000 | (v << 8) | u;
	}

	static RasterizerVertex Project(double x, double y, double z, double u, double v)
	{
		return V(c_centre_x + c_focal * x / z, c_centre_y + c_focal * y / z, u, v, z);
	}

	// Position along the wall (0 at a, 1 at b) seen through the centre of pixel column x.
	double AlongWall(uint32_t x) const
	{
		// k is the x / z slope of the ray through the pixel centre. Solving ax + t(bx - ax) = k(az
		// + t(bz - az)) for t gives the line below. For example, x = 8 gives k = -1.195 and t ≈
		// 0.0004, near a, whose screen x is 8.
		const double k = (x + 0.5 - c_centre_x) / c_focal;
		return (k * az - ax) / ((bx - ax) - k * (bz - az));
	}
	double ReferenceU(uint32_t x) const { return 256.0 * AlongWall(x); }
	double ReferenceV(uint32_t x, uint32_t y) const
	{
		const double z = az + AlongWall(x) * (bz - az);
		// Undoes the projection at the wall's z, then maps heights -0.3 to 0.3 onto texel rows 0
		// to 64.
		const double height = (y + 0.5 - c_centre_y) / c_focal * z;
		return 64.0 * (height + c_half_height) / (2 * c_half_height);
	}
	double ReferenceDepthValue(uint32_t x) const { return 4096.0 / (az + AlongWall(x) * (bz - az)); }
};

void ExpectTexelNear(uint32_t pixel, const PerspectiveWall& wall, uint32_t x, uint32_t y)
{
	// The texel's u and v bytes may differ from the floored reference by at most one texel.
	EXPECT_LE(std::abs(double(pixel & 0xFF) - std::floor(wall.ReferenceU(x))), 1.0) << "u at " << x << "," << y;
	EXPECT_LE(std::abs(double((pixel >> 8) & 0xFF) - std::floor(wall.ReferenceV(x, y))), 1.0)
		<< "v at " << x << "," << y;
}

} // namespace

TEST(RasterizerTextured, PerspectiveCoordinatesAtSegmentEndsMatchReference)
{
	const PerspectiveWall wall;
	GuardedFrame frame(256, 64);
	Rasterizer& r = frame.R();
	r.SetTexture(256, 64, wall.texture.data());
	r.DrawPerspectiveTexturedPolygon<c_static_wall>(wall.corners, 4, true);
	uint32_t checked = 0;
	for (uint32_t y = 0; y < 64; ++y)
	{
		uint32_t first = 256, last = 0;
		for (uint32_t x = 0; x < 256; ++x)
			if (frame.At(x, y) != 0)
				first = std::min(first, x), last = x;
		if (first > last)
			continue;
		// Segment starts: the span's first pixel and every multiple of 16.
		for (uint32_t x = first; x <= last; x = (x + 16) & ~15u, ++checked)
			ExpectTexelNear(frame.At(x, y), wall, x, y);
	}
	// Guards against the wall drawing too little for the checks to mean anything.
	EXPECT_GT(checked, 200u);
}

TEST(RasterizerTextured, FloorSpansAreExactAtBothEndsAndSkipCoveredPixels)
{
	const PerspectiveWall floor;
	GuardedFrame frame(256, 64);
	Rasterizer& r = frame.R();
	const uint32_t wall_texel = 0xFF777777;
	r.SetTexture(1, 1, &wall_texel);
	const RasterizerVertex wall[4] = {V(60, 0), V(70, 0), V(70, 64), V(60, 64)};
	r.DrawPerspectiveTexturedPolygon<c_static_wall>(wall, 4, true);

	r.SetTexture(256, 64, floor.texture.data());
	r.DrawFloorPolygon(floor.corners, 4, true);
	uint32_t rows = 0;
	for (uint32_t y = 0; y < 64; ++y)
	{
		uint32_t first = 256, last = 0;
		for (uint32_t x = 0; x < 256; ++x)
			if (frame.At(x, y) != 0 && frame.At(x, y) != wall_texel)
				first = std::min(first, x), last = x;
		// Rows whose floor span starts at or right of the wall give no left end to check.
		if (first > last || first >= 60)
			continue;
		++rows;
		ExpectTexelNear(frame.At(first, y), floor, first, y);
		ExpectTexelNear(frame.At(last, y), floor, last, y);
		// At x = 65, t ≈ 0.071 and z ≈ 1.5, so the floor depth is about 2731, nearer than the
		// wall's 2048; the wall stays only because its pixels are covered.
		EXPECT_EQ(frame.At(65, y), wall_texel);
		EXPECT_TRUE(frame.Covered(first, y));
		EXPECT_NEAR(frame.Depth(first, y), floor.ReferenceDepthValue(first), 2.0) << y;
	}
	EXPECT_GT(rows, 20u);
	frame.ExpectGuardsIntact();
}
} // namespace Varkhold
