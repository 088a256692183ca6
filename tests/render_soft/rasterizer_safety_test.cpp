/*
 * Fuzzes the software rasterizer with shapes hanging far off screen, arbitrary 32-bit vertex
 * fields and unusable textures, then checks that the occlusion hierarchy never overstates
 * coverage. Each case draws into a GuardedFrame and finally asserts that the canary margins around
 * the colour buffer are unchanged. DrawWithEveryMember pushes one vertex set through each draw and
 * occlusion entry point in turn, so a single random shape exercises every code path. Fixed mt19937
 * seeds make every run draw the same shapes. The occlusion cases compare hierarchy bits and
 * IsOccluded answers against the per-pixel coverage bitmap read through GuardedFrame::Covered.
 */
#include "rasterizer_test_frame.h"

#include <cmath>
#include <limits>
#include <random>

namespace Varkhold
{

using TestSupport::GuardedFrame;
using TestSupport::V;
using namespace TexturedModes;

namespace
{

// Draws one triangle (the first three vertices) and one polygon through every
// member, the floor filler and the shadow triangle.
void DrawWithEveryMember(Rasterizer& r, const RasterizerVertex* v, uint32_t count, bool winding)
{
	// The triangle members read only v[0..2], so callers must pass count of at least 3; both
	// callers pass 3 to 16.
	r.DrawAffineTexturedTriangle<c_model_alpha_blend>(v);
	r.DrawAffineTexturedTriangle<c_model_alpha>(v);
	r.DrawAffineTexturedTriangle<c_model_blend>(v);
	r.DrawAffineTexturedTriangle<c_model>(v);
	r.DrawPerspectiveTexturedTriangle<c_model_alpha_blend>(v);
	r.DrawPerspectiveTexturedTriangle<c_model>(v);
	r.DrawPerspectiveTexturedTriangle<c_weapon_alpha_blend>(v);
	r.DrawPerspectiveTexturedTriangle<c_weapon_alpha>(v);
	r.DrawPerspectiveTexturedTriangle<c_weapon_blend>(v);
	r.DrawPerspectiveTexturedTriangle<c_weapon>(v);
	r.DrawShadowTriangle(v);
	r.DrawPerspectiveTexturedPolygon<c_sprite_effect_lit>(v, count, winding);
	r.DrawPerspectiveTexturedPolygon<c_sprite>(v, count, winding);
	r.DrawPerspectiveTexturedPolygon<c_moving_wall_holes>(v, count, winding);
	r.DrawPerspectiveTexturedPolygon<c_moving_wall>(v, count, winding);
	r.DrawFloorPolygon(v, count, winding);
	// Hierarchy updates are interleaved with the static wall draws, so both values of the holes
	// flag run against a bitmap that the earlier floor and wall draws have partly filled.
	r.UpdateOcclusionHierarchy(v, count, false);
	r.DrawPerspectiveTexturedPolygon<c_static_wall_holes>(v, count, winding);
	r.UpdateOcclusionHierarchy(v, count, true);
	r.DrawPerspectiveTexturedPolygon<c_static_wall>(v, count, winding);
	r.DrawPerspectiveTexturedPolygon<c_sky>(v, count, winding);
	(void)r.IsOccluded(v, count);
	// Clearing at the end gives the next shape an empty depth and occlusion state; otherwise
	// covered pixels would pile up and later walls would skip more and more of the frame.
	r.ClearDepthBuffer();
	r.ClearOcclusionBuffer();
}

// One texel in three has alpha 0, so alpha-tested modes take both branches; the opaque texels
// carry their index in the low bits. Note that | binds tighter than ?:, so the else value is
// 0xFF000000 | i.
std::vector<uint32_t> MakeCheckerTexture(uint32_t width, uint32_t height)
{
	std::vector<uint32_t> texels(size_t(width) * height);
	for (uint32_t i = 0; i < texels.size(); ++i)
		texels[i] = (i % 3 == 0) ? 0x00FFFFFF : 0xFF000000 | i;
	return texels;
}

} // namespace

// Shapes hanging off each screen edge and corner, and far beyond, write only
// inside the frame; the sanitizers watch the depth and occlusion buffers.
TEST(RasterizerSafety, ShapesOffEveryEdgeStayInsideTheFrame)
{
	const std::vector<uint32_t> texture = MakeCheckerTexture(16, 8);
	std::mt19937 random(5);
	// Neither dimension of 61 × 37 is a multiple of 8 or 16, while 64 × 48 is, so both ragged and
	// aligned right and bottom edges are reached.
	for (const auto& [width, height] : {std::pair{61u, 37u}, std::pair{64u, 48u}})
	{
		GuardedFrame frame(width, height, 0x00808080);
		Rasterizer& r = frame.R();
		r.SetTexture(16, 8, texture.data());
		// 0x18000 is 1.5 in 16.16, so the lit modes brighten and some bytes saturate.
		r.SetLight(0x18000);
		// -80 to 150 reaches beyond every edge of both frames, which are at most 64 × 48.
		std::uniform_real_distribution<double> coordinate(-80.0, 150.0);
		// Depth is stored as 4096 / z, so z below 1/16 gives a value above 65535, outside the
		// 16-bit depth range.
		std::uniform_real_distribution<double> depth(0.05, 40.0);
		// Texture coordinates run past both sides of the 16 × 8 texture.
		std::uniform_real_distribution<double> texel(-40.0, 60.0);
		for (int shape = 0; shape < 400; ++shape)
		{
			// A convex polygon: points on an ellipse in angle order, some
			// repeated, around a centre that may lie off screen.
			const double cx = coordinate(random), cy = coordinate(random);
			const double rx = 1 + std::abs(coordinate(random)), ry = 1 + std::abs(coordinate(random));
			// 3 to 16 vertices, which always fits the 16-entry arrays below.
			const uint32_t count = 3 + random() % 14;
			double angles[16];
			for (uint32_t i = 0; i < count; ++i)
				angles[i] = std::uniform_real_distribution<double>(0, 6.283185307)(random);
			// Sorted angles give a convex polygon listed in angle order; repeated angles and the
			// copied vertices below add zero-length edges.
			std::sort(angles, angles + count);
			RasterizerVertex v[16];
			for (uint32_t i = 0; i < count; ++i)
				v[i] = (i > 0 && random() % 5 == 0)
					? v[i - 1]
					: V(cx + rx * std::cos(angles[i]), cy + ry * std::sin(angles[i]), texel(random), texel(random),
						  depth(random));
			// Increasing angles run clockwise on a y-down screen, so the call with false has the
			// wrong winding and must reject the crossed chains without writing out of bounds.
			DrawWithEveryMember(r, v, count, true);
			DrawWithEveryMember(r, v, count, false);
		}
		frame.ExpectGuardsIntact();
	}
}

// Any 32-bit input at all: no overflow trap, no access outside the buffers.
TEST(RasterizerSafety, ArbitraryVertexValuesAreHandled)
{
	const std::vector<uint32_t> texture = MakeCheckerTexture(5, 3);
	GuardedFrame frame(40, 30);
	Rasterizer& r = frame.R();
	r.SetTexture(5, 3, texture.data());
	std::mt19937 random(9);
	// Both int32 limits, zero and ±1, plus a few mid-range values.
	const int32_t extremes[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0, 1, -1,
		4096, 4097, 0x8000, 20 << 16};
	const auto any_value = [&]() -> int32_t
	{
		// Picks one of three sources: a listed extreme; a value in [-20.0, 60.0) in 16.16, which
		// lands around the 40 × 30 frame; or a full 32-bit random word of either sign.
		switch (random() % 3)
		{
		case 0: return extremes[random() % std::size(extremes)];
		case 1: return int32_t(random() % (80 << 16)) - (20 << 16);
		default: return int32_t(random());
		}
	};
	for (int shape = 0; shape < 3000; ++shape)
	{
		RasterizerVertex v[16];
		const uint32_t count = 3 + random() % 14;
		for (uint32_t i = 0; i < count; ++i)
			v[i] = {any_value(), any_value(), any_value(), any_value(), any_value()};
		r.SetLight(any_value());
		DrawWithEveryMember(r, v, count, random() % 2 == 0);
		(void)r.IsDepthOccluded(any_value(), any_value(), any_value(), any_value(), any_value());
	}
	// Counts beyond the vertex arrays are refused, not read.
	RasterizerVertex many[20];
	r.DrawPerspectiveTexturedPolygon<c_sprite>(many, 20, true);
	r.DrawFloorPolygon(many, 20, true);
	frame.ExpectGuardsIntact();
}

TEST(RasterizerSafety, UnusableTexturesDrawNothing)
{
	GuardedFrame frame(16, 16);
	Rasterizer& r = frame.R();
	const RasterizerVertex square[4] = {V(0, 0), V(16, 0), V(16, 16), V(0, 16)};
	// 40000 texels back even the 40000 × 1 texture, so the refusal below depends on the width and
	// not on the size of the storage.
	std::vector<uint32_t> texels(40000, 0xFF123456);
	r.SetTexture(0, 4, texels.data());
	r.DrawPerspectiveTexturedPolygon<c_sprite>(square, 4, true);
	r.SetTexture(40000, 1, texels.data()); // u cannot be addressed in 16.16
	r.DrawPerspectiveTexturedPolygon<c_sprite>(square, 4, true);
	r.SetTexture(4, 4, nullptr);
	r.DrawFloorPolygon(square, 4, true);
	// The frame starts at 0, and any accepted draw would have written an opaque 0xFF123456.
	EXPECT_EQ(frame.At(8, 8), 0u);
}

namespace
{

// Every set hierarchy bit stands for a sub-block whose pixels are all covered
// in the bitmap.
void ExpectHierarchyConservative(GuardedFrame& frame)
{
	// Levels 1 to 3 use cells of 16, 64 and 256 pixels. Each 16-bit cell is a 4 × 4 grid of
	// sub-blocks, with bit & 3 as the column and bit >> 2 as the row. For example, level 2, cell
	// (1, 0), bit 6 covers x 96..111 and y 16..31. Pixels past the screen are skipped because edge
	// cells can extend beyond it.
	Rasterizer& r = frame.R();
	for (uint32_t level = 1; level <= 3; ++level)
	{
		const Rasterizer::OcclusionLevel& l = r.GetOcclusionLevel(level);
		const uint32_t cell_size = 4u << (2 * level), sub_size = cell_size / 4;
		for (uint32_t cy = 0; cy < l.height; ++cy)
			for (uint32_t cx = 0; cx < l.width; ++cx)
			{
				const uint16_t cell = l.cells[cy * l.width + cx];
				for (uint32_t bit = 0; bit < 16; ++bit)
				{
					if (((cell >> bit) & 1) == 0)
						continue;
					const uint32_t x0 = cx * cell_size + (bit & 3) * sub_size;
					const uint32_t y0 = cy * cell_size + (bit >> 2) * sub_size;
					for (uint32_t y = y0; y < y0 + sub_size; ++y)
						for (uint32_t x = x0; x < x0 + sub_size; ++x)
							if (x < r.GetWidth() && y < r.GetHeight() && !frame.Covered(x, y))
								FAIL() << "level " << level << " bit over uncovered pixel " << x << "," << y;
				}
			}
	}
}

} // namespace

TEST(RasterizerSafety, OcclusionHierarchyNeverClaimsUncoveredPixels)
{
	const uint32_t texel = 0xFF000000;
	std::mt19937 random(21);
	// The range runs past the 640 × 480 frame on every side.
	std::uniform_real_distribution<double> coordinate(-100.0, 740.0);
	for (int scene = 0; scene < 12; ++scene)
	{
		GuardedFrame frame(640, 480);
		Rasterizer& r = frame.R();
		r.SetTexture(1, 1, &texel);
		for (int shape = 0; shape < 10; ++shape)
		{
			const double cx = coordinate(random), cy = coordinate(random);
			const double rx = 2 + std::abs(coordinate(random)) / 2, ry = 2 + std::abs(coordinate(random)) / 2;
			const uint32_t count = 3 + random() % 10;
			double angles[16];
			for (uint32_t i = 0; i < count; ++i)
				angles[i] = std::uniform_real_distribution<double>(0, 6.283185307)(random);
			std::sort(angles, angles + count);
			RasterizerVertex v[16];
			for (uint32_t i = 0; i < count; ++i)
				v[i] = (i > 0 && random() % 4 == 0) ? v[i - 1]
													: V(cx + rx * std::cos(angles[i]), cy + ry * std::sin(angles[i]));
			// Listed in both orientations; the winding flag follows the listing.
			const bool reversed = random() % 2 == 0;
			if (reversed)
				std::reverse(v, v + count);
			const bool holes = random() % 4 == 0;
			// Only shapes that are not already occluded are drawn, and each draw comes before its
			// hierarchy update, so the check compares the hierarchy against a bitmap that already
			// holds this wall.
			if (!r.IsOccluded(v, count))
			{
				if (holes)
					r.DrawPerspectiveTexturedPolygon<c_static_wall_holes>(v, count, !reversed);
				else
					r.DrawPerspectiveTexturedPolygon<c_static_wall>(v, count, !reversed);
				r.UpdateOcclusionHierarchy(v, count, holes);
			}
			// Checking after every shape reports the first violation at the shape that caused it.
			// FAIL inside the helper returns only from the helper, which is why HasFatalFailure is
			// tested.
			ExpectHierarchyConservative(frame);
			if (HasFatalFailure())
				return;
		}
		// Boxes reported occluded are covered pixel by pixel.
		for (int test = 0; test < 200; ++test)
		{
			const double x = coordinate(random), y = coordinate(random);
			// Two vertices form an axis-aligned box from the first (top-left) to the second, whose
			// offsets are never negative.
			const RasterizerVertex box[2] = {V(x, y), V(x + std::abs(coordinate(random)) / 3, y + std::abs(coordinate(random)) / 3)};
			if (!r.IsOccluded(box, 2))
				continue;
			// The shift floors 16.16 to whole pixels, +1 includes the far pixel, and the bounds
			// clamp to the screen. For example, x = -3.5 gives -4 and starts at 0.
			for (int64_t py = std::max<int64_t>(0, box[0].y >> 16); py < std::min<int64_t>(480, (box[1].y >> 16) + 1); ++py)
				for (int64_t px = std::max<int64_t>(0, box[0].x >> 16); px < std::min<int64_t>(640, (box[1].x >> 16) + 1); ++px)
					ASSERT_TRUE(frame.Covered(uint32_t(px), uint32_t(py))) << px << "," << py;
		}
	}
}

TEST(RasterizerSafety, LargeWallFillsWholeCellsOfEveryLevel)
{
	const uint32_t texel = 0xFF000000;
	GuardedFrame frame(640, 480);
	Rasterizer& r = frame.R();
	r.SetTexture(1, 1, &texel);
	// The wall extends past every edge of the 640 × 480 frame.
	const RasterizerVertex wall[4] = {V(-50, -50), V(700, -50), V(700, 530), V(-50, 530)};
	r.DrawPerspectiveTexturedPolygon<c_static_wall>(wall, 4, true);
	r.UpdateOcclusionHierarchy(wall, 4, false);
	// 640 and 480 are not multiples of 256, and 480 is not a multiple of 64, so any cell reaching
	// past the screen must also read 0xFFFF.
	for (uint32_t level = 1; level <= 3; ++level)
	{
		const Rasterizer::OcclusionLevel& l = r.GetOcclusionLevel(level);
		for (uint32_t i = 0; i < l.width * l.height; ++i)
			ASSERT_EQ(l.cells[i], 0xFFFF) << level << " " << i;
	}
	const RasterizerVertex anything[2] = {V(3, 3), V(600, 400)};
	EXPECT_TRUE(r.IsOccluded(anything, 2));
}

} // namespace Varkhold
