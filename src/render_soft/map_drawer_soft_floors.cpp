// Floors and ceilings from lit cached surfaces, and the sky dome behind everything.

#include "render_soft/map_drawer_soft.h"

#include "common/math_utils.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// Squared screen length of an edge from 16.16 coordinates; each squared term is shifted down by 24
// bits, so the result is pixels squared times 256 (a 10-pixel edge: 655360² >> 24 = 25600).
int64_t SquareLength(const RasterizerVertex& a, const RasterizerVertex& b)
{
	const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
	return ((dx * dx) >> 24) + ((dy * dy) >> 24);
}

// Same scaling as SquareLength but over u and v, so the ratio of the two results compares texels
// to pixels along one edge.
int64_t SquareTexels(const RasterizerVertex& a, const RasterizerVertex& b)
{
	const int64_t du = int64_t(b.u) - a.u, dv = int64_t(b.v) - a.v;
	return ((du * du) >> 24) + ((dv * dv) >> 24);
}

// The sky dome: rings of 10 degrees from 10 below the horizon to the zenith.
constexpr uint32_t c_sky_rings = 10;
// 20 segments of 18 degrees each close the full circle around the camera.
constexpr uint32_t c_sky_segments = 20;
// Every dome vertex sits at this distance from the camera position, so the dome follows the
// camera.
constexpr float c_sky_radius = 64.0f;

} // namespace

// Maps the texel-to-pixel ratio of squared lengths to a mip level. The integer quotient gives
// thresholds 1, 4 and 16 for squared lengths, which are ratios of 1, 2 and 4 in plain length. For
// example, 250 texels over 100 pixels gives q = 62500 / 10000 = 6, which is mip 2. The max with 1
// keeps a zero-length edge from dividing by zero.
uint32_t MapDrawerSoft::SelectFloorMip(int64_t texel_square, int64_t pixel_square)
{
	const int64_t q = texel_square / std::max(int64_t(1), pixel_square);
	if (q < 1)
		return 0;
	if (q < 4)
		return 1;
	if (q < 16)
		return 2;
	return 3;
}

void MapDrawerSoft::DrawFloorsAndCeilings(const Mat4& frame_matrix, const ViewClipPlanes& planes)
{
	// One tile spans 64 texels at mip 0, held in 16.16 units because ProjectVertex converts u and
	// v without scaling.
	constexpr float c_size = 64.0f * 65536.0f;
	for (uint32_t i = 0; i < floors_.size(); ++i)
	{
		FloorRecord& record = floors_[i];
		// floors_ holds the floors first and the ceilings from first_ceiling_ on; ceilings are the
		// same unit square raised to z = 2.
		const bool ceiling = i >= first_ceiling_;
		const float z = ceiling ? 2.0f : 0.0f;
		const float x = float(record.x), y = float(record.y);
		// StartPolygon has already linked the ring, so each assignment copies back v[k].next to
		// keep that link.
		PolygonVertex* const v = StartPolygon(4);
		v[0] = {x, y, z, 0.0f, 0.0f, v[0].next};
		v[1] = {x + 1.0f, y, z, c_size, 0.0f, v[1].next};
		v[2] = {x + 1.0f, y + 1.0f, z, c_size, c_size, v[2].next};
		v[3] = {x, y + 1.0f, z, 0.0f, c_size, v[3].next};
		// Clipping happens in world space before projection; a result of zero means the tile is
		// entirely outside the view.
		if (ClipPolygonByAll(planes, 4) == 0)
			continue;

		RasterizerVertex corners[Rasterizer::c_max_polygon_vertices];
		const uint32_t count = ProjectPolygon(frame_matrix, corners);
		++stats_.floors_submitted;
		// Walls are drawn before this pass, so the occlusion buffer already holds them and tiles
		// behind them are skipped here.
		if (culling_enabled_ && rasterizer_.IsOccluded(corners, count))
		{
			++stats_.floors_occluded;
			continue;
		}

		// The longest screen edge decides; the closing edge is looked at first.
		uint32_t edge_start = count - 1, edge_end = 0;
		// The closing edge is the starting candidate, floored at 1. The strict comparison below
		// lets a later edge win only when it is longer, so ties keep the earlier one.
		int64_t longest = std::max(int64_t(1), SquareLength(corners[count - 1], corners[0]));
		for (uint32_t k = 0; k + 1 < count; ++k)
		{
			const int64_t length = SquareLength(corners[k], corners[k + 1]);
			if (length > longest)
				longest = length, edge_start = k, edge_end = k + 1;
		}
		// The texel and pixel lengths are taken from the same edge, so their ratio measures how
		// minified the texture is along the longest visible direction.
		const uint32_t mip = SelectFloorMip(SquareTexels(corners[edge_start], corners[edge_end]), longest);

		// A surface can be missing for this record and mip; the tile is then skipped without
		// touching the occlusion data.
		Surface* const surface = GetFloorSurface(record, mip);
		if (surface == nullptr)
			continue;
		for (uint32_t k = 0; k < count; ++k)
		{
			// Coordinates were built for mip 0; each mip level halves them, so mip 2 turns 64
			// texels into 16.
			corners[k].u >>= mip;
			corners[k].v >>= mip;
		}
		rasterizer_.SetTexture(surface->width, surface->height, surface->GetTexels());
		rasterizer_.DrawFloorPolygon(corners, count, ceiling);
		// The tile is added to the occlusion data only after it is drawn, so it can hide the tiles
		// and sky quads tested after it.
		rasterizer_.UpdateOcclusionHierarchy(corners, count, false);
	}
}

void MapDrawerSoft::DrawSky(const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes)
{
	// No picture, or one too big to address: no sky.
	if (sky_width_ == 0 || sky_height_ == 0 || sky_width_ > Rasterizer::c_max_texture_size ||
		sky_height_ > Rasterizer::c_max_texture_size)
		return;
	// One texture is set for every dome quad.
	rasterizer_.SetTexture(sky_width_, sky_height_, sky_texels_.data());

	// 64-bit: wide skies overflow 32 bits in W × s.
	const int64_t w = int64_t(sky_width_) << 16, h = int64_t(sky_height_) << 16;
	// The values w and h are the sky size in 16.16 units.
	constexpr float c_degree = c_pi / 180.0f;
	for (uint32_t i = 0; i < c_sky_rings; ++i)
	{
		// Ring i spans elevations from (i - 1)·10 to i·10 degrees: ring 0 covers −10..0 and ring 9
		// covers 80..90.
		const float low = (float(i) - 1.0f) * 10.0f * c_degree, high = float(i) * 10.0f * c_degree;
		// Each ring takes a third of the picture height, and the modulo wraps it: ring 9 gets v
		// 0..h/3, ring 1 gets 2h/3..h and ring 0 gets 0..h/3. The picture repeats every three
		// rings.
		const int64_t v_high = ((int64_t(9 - i) * h) / 3) % h;
		const int64_t v_low = v_high + h / 3;
		for (uint32_t s = 0; s < c_sky_segments; ++s)
		{
			// Each 18-degree segment takes a quarter of the width, so the picture wraps five times
			// around the dome; segment 5 gives (5w/4) % w = w/4.
			const float a0 = float(s) * 18.0f * c_degree, a1 = float(s + 1) * 18.0f * c_degree;
			const int64_t u0 = (w * s / 4) % w;
			const int64_t u1 = u0 + w / 4;
			// Places a corner on the sphere around the camera: azimuth turns in the xy plane and
			// elevation lifts toward +z.
			const auto corner = [&](float azimuth, float elevation, int64_t u, int64_t v, PolygonVertex* next)
			{
				const float c = std::cos(elevation);
				return PolygonVertex{camera_position.x + c_sky_radius * std::cos(azimuth) * c,
					camera_position.y + c_sky_radius * std::sin(azimuth) * c,
					camera_position.z + c_sky_radius * std::sin(elevation), float(u), float(v), next};
			};
			PolygonVertex* const v = StartPolygon(4);
			v[0] = corner(a0, low, u0, v_low, v[0].next);
			v[1] = corner(a1, low, u1, v_low, v[1].next);
			v[2] = corner(a1, high, u1, v_high, v[2].next);
			v[3] = corner(a0, high, u0, v_high, v[3].next);
			if (ClipPolygonByAll(planes, 4) == 0)
				continue;
			RasterizerVertex corners[Rasterizer::c_max_polygon_vertices];
			const uint32_t count = ProjectPolygon(frame_matrix, corners);
			if (culling_enabled_ && rasterizer_.IsOccluded(corners, count))
			{
				++stats_.sky_quads_occluded;
				continue;
			}
			// Sky quads are drawn after walls and floors and tested against their occlusion, so
			// only gaps in the level get sky pixels.
			rasterizer_.DrawPerspectiveTexturedPolygon<TexturedModes::c_sky>(corners, count, true);
		}
	}
}

} // namespace Varkhold
