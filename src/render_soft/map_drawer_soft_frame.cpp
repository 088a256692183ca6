// The frame's order of passes, polygon clipping and projection, the fullscreen blend.

#include "render_soft/map_drawer_soft.h"

#include "common/settings.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Varkhold
{

namespace
{

// Float to 16.16 with saturation: geometry from outside data must not turn
// into an undefined conversion.
int32_t ToFixed(float value)
{
	// Negated comparisons also catch NaN, which returns 0. The limits are the largest floats below
	// 2^31, and the saturated results equal those same limits.
	if (!(value > -2147483520.0f))
		return value != value ? 0 : INT32_MIN + 128;
	if (!(value < 2147483520.0f))
		return INT32_MAX - 127;
	// Truncates toward zero without scaling; callers multiply by 65536 first when they want 16.16.
	return int32_t(value);
}

// The rasterizer needs depths beyond 1/16 unit; the near plane keeps them there,
// this keeps a degenerate clip plane set from breaking the rule.
constexpr int32_t c_min_depth = 4097;

float PlaneValue(const ViewClipPlane& plane, const MapDrawerSoft::PolygonVertex& v)
{
	// A positive value means inside; ClipPolygon treats zero and below as outside.
	return plane.normal.x * v.x + plane.normal.y * v.y + plane.normal.z * v.z + plane.distance;
}

MapDrawerSoft::PolygonVertex Interpolate(
	const MapDrawerSoft::PolygonVertex& a, const MapDrawerSoft::PolygonVertex& b, float da, float db)
{
	// The weights sum to 1 and put the result where the plane value is zero: with da = 3 and db =
	// −1, ka = 0.25 and kb = 0.75, giving 3·0.25 − 1·0.75 = 0. The next link is left null for the
	// caller to set.
	const float ka = -db / (da - db), kb = da / (da - db);
	return {a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.u * ka + b.u * kb, a.v * ka + b.v * kb,
		nullptr};
}

} // namespace

// Vectors multiply from the left, so the camera translation applies first, then the view, then a y
// flip.
Mat4 MapDrawerSoft::MakeFrameMatrix(const Mat4& view_matrix, const Vec3& camera_position)
{
	Mat4 translate, flip;
	translate.Translate(-camera_position);
	flip.Scale(Vec3(1.0f, -1.0f, 1.0f));
	return translate * view_matrix * flip;
}

void MapDrawerSoft::Draw(
	const MapState& map_state,
	const Mat4& view_matrix,
	const Vec3& camera_position,
	const ViewClipPlanes& view_clip_planes,
	uint16_t monster_id_to_skip)
{
	if (map_ == nullptr)
		return;
	// Statistics and both buffers start empty each frame; the culling tests in every pass rely on
	// that.
	stats_ = FrameStats{};
	rasterizer_.ClearDepthBuffer();
	rasterizer_.ClearOcclusionBuffer();

	using Clock = std::chrono::steady_clock;
	Clock::time_point pass_start = Clock::now();
	// Each pass time runs from the previous end_pass call, so the sky time also includes building
	// the depth hierarchy.
	const auto end_pass = [&](FrameStats::Pass pass)
	{
		const Clock::time_point now = Clock::now();
		stats_.pass_nanoseconds[pass] = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now - pass_start).count());
		pass_start = now;
	};

	const Mat4 frame_matrix = MakeFrameMatrix(view_matrix, camera_position);
	// Walls, floors and sky fill the occlusion buffer first. The depth hierarchy is built after
	// them, so model depth rejection sees only the level geometry.
	DrawWalls(map_state, frame_matrix, camera_position, view_clip_planes);
	end_pass(FrameStats::Walls);
	DrawFloorsAndCeilings(frame_matrix, view_clip_planes);
	end_pass(FrameStats::FloorsAndCeilings);
	DrawSky(frame_matrix, camera_position, view_clip_planes);
	rasterizer_.BuildDepthHierarchy();
	end_pass(FrameStats::Sky);

	// Opaque triangles first, then the translucent pass, which blends over everything already
	// drawn.
	DrawModelPasses(map_state, frame_matrix, camera_position, view_clip_planes, monster_id_to_skip, false);
	DrawModelPasses(map_state, frame_matrix, camera_position, view_clip_planes, monster_id_to_skip, true);
	end_pass(FrameStats::Models);
	if (settings_.GetOrSetBool("r_shadows", true))
		DrawShadows(map_state, frame_matrix, camera_position, view_clip_planes, monster_id_to_skip);
	end_pass(FrameStats::Shadows);
	DrawSpriteEffects(map_state, frame_matrix, camera_position, view_clip_planes);
	DrawSprites(map_state, frame_matrix, camera_position, view_clip_planes);
	end_pass(FrameStats::Sprites);

	// The debug overlays are drawn last, over the finished frame.
	DrawDebugViews(map_state);
}

void MapDrawerSoft::DrawDebugViews(const MapState& map_state)
{
	const bool depth = settings_.GetOrSetBool("r_debug_draw_depth_hierarchy", false);
	const bool occlusion = settings_.GetOrSetBool("r_debug_draw_occlusion_buffer", false);
	if (!depth && !occlusion)
		return;
	// The clock is clamped to 0 and to below 2^32 before the conversion, so NaN, negative or huge
	// values give frame 0. A clock of 100 passes 6 and 3.
	const float clock = std::max(0.0f, map_state.GetSpritesFrame());
	const uint32_t frame = clock < 4.0e9f ? uint32_t(clock) : 0;
	if (depth)
		rasterizer_.DebugDrawDepthHierarchy(frame >> 4);
	if (occlusion)
		rasterizer_.DebugDrawOcclusionBuffer(frame >> 5);
}

void MapDrawerSoft::DrawActiveFullscreenBlend(const MapState& map_state)
{
	float color[3];
	float alpha = 0.0f;
	map_state.GetFullscreenBlend(color, alpha);
	// NaN or an alpha up to 0.001 leaves the screen untouched.
	if (!(alpha > 0.001f))
		return;

	const auto to_byte = [](float value)
	{
		// Rounds and clamps, so out-of-range components become 0 or 255.
		return uint32_t(std::clamp(std::round(value * 255.0f), 0.0f, 255.0f));
	};
	// Positions are byte indices within the pixel; a position of 2 shifts that channel by 16 bits.
	const uint8_t positions[3] = {component_positions_.red, component_positions_.green, component_positions_.blue};
	uint32_t pixel = 0;
	for (uint32_t c = 0; c < 3; ++c)
		pixel |= to_byte(color[c]) << (8 * positions[c]);
	rasterizer_.BlendScreen(pixel, to_byte(alpha));
}

// Links the first count pool entries into a ring and resets the pool use, so vertices made by
// clipping are appended after them.
MapDrawerSoft::PolygonVertex* MapDrawerSoft::StartPolygon(uint32_t count)
{
	for (uint32_t i = 0; i < count; ++i)
		polygon_vertices_[i].next = &polygon_vertices_[(i + 1) % count];
	first_vertex_ = &polygon_vertices_[0];
	used_vertices_ = count;
	return polygon_vertices_;
}

uint32_t MapDrawerSoft::ClipPolygon(const ViewClipPlane& plane, uint32_t count)
{
	// Zero or too many vertices produce an empty result.
	if (count == 0 || count > c_polygon_pool_size)
		return 0;

	// Each corner's plane value once, in ring order from the head.
	PolygonVertex* ring[c_polygon_pool_size];
	float values[c_polygon_pool_size];
	uint32_t outside = 0;
	PolygonVertex* vertex = first_vertex_;
	for (uint32_t i = 0; i < count; ++i, vertex = vertex->next)
	{
		ring[i] = vertex;
		values[i] = PlaneValue(plane, *vertex);
		// A vertex on the plane counts as outside, so a polygon lying in the plane is rejected.
		outside += values[i] > 0.0f ? 0 : 1;
	}
	if (outside == count)
		return 0;
	if (outside == 0)
		return count;

	// The variable a becomes the last inside vertex before an outside one, and b the last outside
	// vertex before an inside one. If the ring changes side more than twice, the last crossing
	// found wins.
	uint32_t a = count, b = count;
	for (uint32_t i = 0; i < count; ++i)
	{
		const uint32_t next = i + 1 == count ? 0 : i + 1;
		const bool in = values[i] > 0.0f, next_in = values[next] > 0.0f;
		if (in && !next_in)
			a = i;
		else if (!in && next_in)
			b = i;
	}
	// Two new vertices are needed; without pool room the polygon is dropped rather than drawn
	// wrong.
	if (a == count || b == count || used_vertices_ + 2 > c_polygon_pool_size)
		return 0;

	const uint32_t a_next = a + 1 == count ? 0 : a + 1, b_next = b + 1 == count ? 0 : b + 1;
	// The ring is relinked as ring[a] → p → q → ring[b_next], which bypasses the outside run;
	// those vertices stay in the pool, unlinked. The head moves to p because the old head may be
	// outside. A square with one corner outside becomes 3 + 2 = 5 vertices.
	PolygonVertex& p = polygon_vertices_[used_vertices_];
	PolygonVertex& q = polygon_vertices_[used_vertices_ + 1];
	used_vertices_ += 2;
	p = Interpolate(*ring[a], *ring[a_next], values[a], values[a_next]);
	q = Interpolate(*ring[b], *ring[b_next], values[b], values[b_next]);
	q.next = ring[b_next];
	p.next = &q;
	ring[a]->next = &p;
	first_vertex_ = &p;
	return count - outside + 2;
}

uint32_t MapDrawerSoft::ClipPolygonByAll(const ViewClipPlanes& planes, uint32_t count)
{
	// Planes are applied in order, and the loop stops at the first empty result.
	for (const ViewClipPlane& plane : planes)
	{
		count = ClipPolygon(plane, count);
		if (count == 0)
			break;
	}
	return count;
}

RasterizerVertex MapDrawerSoft::ProjectVertex(const PolygonVertex& v, const Mat4& m, float half_width, float half_height)
{
	// The product gives x and y; w comes separately from the fourth matrix column (elements 3, 7,
	// 11 and 15).
	const Vec3 p = Vec3(v.x, v.y, v.z) * m;
	const float w = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
	RasterizerVertex out;
	// Maps −1..1 after the divide to 0..2·half size in pixels, held in 16.16.
	out.x = ToFixed((p.x / w + 1.0f) * half_width * 65536.0f);
	out.y = ToFixed((p.y / w + 1.0f) * half_height * 65536.0f);
	// Depth stores w in 16.16, floored at c_min_depth.
	out.z = std::max(ToFixed(w * 65536.0f), c_min_depth);
	out.u = ToFixed(v.u);
	out.v = ToFixed(v.v);
	return out;
}

uint32_t MapDrawerSoft::ProjectPolygon(const Mat4& matrix, RasterizerVertex* out) const
{
	// Called right after clipping: the ring from the head holds the polygon.
	uint32_t count = 0;
	// Walks the ring from the head until it returns there; anything past the rasterizer limit is
	// dropped.
	const PolygonVertex* vertex = first_vertex_;
	do
	{
		out[count++] = ProjectVertex(*vertex, matrix, half_width_, half_height_);
		vertex = vertex->next;
	} while (vertex != first_vertex_ && count < Rasterizer::c_max_polygon_vertices);
	return count;
}

int32_t MapDrawerSoft::LightAt(float x, float y) const
{
	// The lightmap has 4 cells per unit and 256 cells across. Points off it get 0x10000 (1.0 in
	// 16.16), and values in (−1, 0) truncate to cell 0.
	const float fx = x * 4.0f, fy = y * 4.0f;
	if (!(fx > -1.0f && fx < 256.0f && fy > -1.0f && fy < 256.0f))
		return 0x10000;
	const int32_t i = int32_t(fx), j = int32_t(fy);
	return LightFromLevel(map_->lightmap[j * MapData::c_lightmap_size + i]);
}

} // namespace Varkhold
