// Static walls front to back through the tree, then moving walls.

#include "render_soft/map_drawer_soft.h"

#include <algorithm>

namespace Varkhold
{

namespace
{

// Textures up to this id are one-sided on static walls; above it both faces show.
constexpr uint8_t c_last_one_sided_texture = 86;

using PolygonMember = void (Rasterizer::*)(const RasterizerVertex*, uint32_t, bool);

// Picks the rasterizer instantiation for static or moving walls, each with or without holes.
PolygonMember SelectWallMember(bool is_static, bool has_holes)
{
	using namespace TexturedModes;
	if (is_static)
		return has_holes ? &Rasterizer::DrawPerspectiveTexturedPolygon<c_static_wall_holes>
						 : &Rasterizer::DrawPerspectiveTexturedPolygon<c_static_wall>;
	return has_holes ? &Rasterizer::DrawPerspectiveTexturedPolygon<c_moving_wall_holes>
					 : &Rasterizer::DrawPerspectiveTexturedPolygon<c_moving_wall>;
}

} // namespace

// Compares the squared texel span with the squared screen span, both taken in the same fixed-point
// scale; q is the squared ratio, so a ratio under 2 gives mip 0, under 4 mip 1, under 8 mip 2, and
// otherwise mip 3. A ratio of 4 gives q = 16 and mip 2.
uint32_t MapDrawerSoft::SelectWallMip(int32_t dv, int32_t dx, int32_t dy)
{
	const int64_t texels = (int64_t(dv) * dv) >> 24;
	// The max with 1 keeps a zero screen span from dividing by zero.
	const int64_t pixels = std::max(int64_t(1), ((int64_t(dx) * dx) >> 24) + ((int64_t(dy) * dy) >> 24));
	const int64_t q = texels / pixels;
	if (q <= 3)
		return 0;
	if (q <= 15)
		return 1;
	if (q <= 63)
		return 2;
	return 3;
}

// Walks the BSP tree front to back from the camera for static walls, skipping segments whose wall
// index has no record, then draws the moving walls in map-state order.
void MapDrawerSoft::DrawWalls(
	const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes)
{
	if (tree_ != nullptr)
		tree_->WalkFrontToBack(tree_->GetRoot(), camera_position.xy(),
			[&](const BSPTree::Segment& segment)
			{
				if (segment.wall_index < static_walls_.size())
					DrawWall(static_walls_[segment.wall_index], segment.first_end, segment.second_end, 0.0f,
						segment.second_end_coord, segment.first_end_coord, frame_matrix, camera_position, planes);
			});

	// The map state may describe fewer (or, when out of step, more) walls than the level.
	const MapState::DynamicWalls& walls = map_state.GetDynamicWalls();
	const size_t count = std::min(walls.size(), dynamic_walls_.size());
	for (size_t i = 0; i < count; ++i)
	{
		const MapState::DynamicWall& wall = walls[i];
		WallRecord& record = dynamic_walls_[i];
		// A new texture makes every cached surface stale; clearing the surface's owner unlinks it
		// from this record's slot.
		if (wall.texture_id != record.texture_id)
		{
			record.texture_id = wall.texture_id;
			for (Surface*& slot : record.surfaces)
				if (slot != nullptr)
				{
					slot->owner = nullptr;
					slot = nullptr;
				}
		}
		DrawDynamicWall(record, wall, frame_matrix, camera_position, planes);
	}
}

// Static walls take their texture span from the BSP segment's end coordinates.
void MapDrawerSoft::DrawWall(
	WallRecord& record, const Vec2& first_end, const Vec2& second_end, float z, float second_end_coord,
	float first_end_coord, const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes)
{
	DrawWallPolygon(record, first_end, second_end, z, first_end_coord, second_end_coord, true, frame_matrix,
		camera_position, planes);
}

void MapDrawerSoft::DrawDynamicWall(
	WallRecord& record, const MapState::DynamicWall& wall, const Mat4& frame_matrix, const Vec3& camera_position,
	const ViewClipPlanes& planes)
{
	// Moving walls span the whole surface width, from u = 1 at the first vertex to 0 at the
	// second.
	DrawWallPolygon(record, wall.vert_pos[0], wall.vert_pos[1], wall.z, 1.0f, 0.0f, false, frame_matrix,
		camera_position, planes);
}

void MapDrawerSoft::DrawWallPolygon(
	WallRecord& record, const Vec2& p0, const Vec2& p1, float z, float c1, float c2, bool is_static,
	const Mat4& frame_matrix, const Vec3& camera_position, const ViewClipPlanes& planes)
{
	// An id past the table draws nothing.
	if (record.texture_id >= MapData::c_max_walls_textures)
		return;
	const WallTexture& texture = wall_textures_[record.texture_id];
	const uint32_t f = texture.first_row, e = texture.end_row;
	if (texture.width == 0 || texture.height == 0 || f == e)
		return;

	// 2D cross product: its sign tells which side of the line p0 -> p1 the camera is on.
	const float o = (camera_position.x - p0.x) * (p1.y - p0.y) - (camera_position.y - p0.y) * (p1.x - p0.x);
	// Static walls with textures up to c_last_one_sided_texture vanish from the side where o is
	// positive.
	if (is_static && record.texture_id <= c_last_one_sided_texture && o > 0.0f)
		return;

	// With 64 texture rows per unit, the wall stands from 2 - f/64 down to 2 + z - e/64; f = 0, e
	// = 128, z = 0 gives 2 down to 0.
	const float top = 2.0f - float(f) / 64.0f;
	const float bottom = 2.0f + z - float(e) / 64.0f;
	const float s = float(record.surface_width) * 65536.0f;
	const float u0 = c1 * s, u1 = c2 * s;
	const float v_top = (float(f) + 64.0f * z) * 65536.0f, v_bottom = float(e) * 65536.0f;
	PolygonVertex* const v = StartPolygon(4);
	v[0] = {p0.x, p0.y, top, u0, v_top, v[0].next};
	v[1] = {p0.x, p0.y, bottom, u0, v_bottom, v[1].next};
	v[2] = {p1.x, p1.y, bottom, u1, v_bottom, v[2].next};
	v[3] = {p1.x, p1.y, top, u1, v_top, v[3].next};
	if (ClipPolygonByAll(planes, 4) == 0)
		return;

	RasterizerVertex corners[Rasterizer::c_max_polygon_vertices];
	const uint32_t count = ProjectPolygon(frame_matrix, corners);
	++stats_.walls_submitted;
	// Only static walls are tested against the occlusion hierarchy, and only while culling is on.
	if (is_static && culling_enabled_ && rasterizer_.IsOccluded(corners, count))
	{
		++stats_.walls_occluded;
		return;
	}

	// Mip from the texel rate between the highest and the lowest corner.
	uint32_t top_index = 0, bottom_index = 0;
	const PolygonVertex* vertex = first_vertex_;
	float top_z = vertex->z, bottom_z = vertex->z;
	for (uint32_t i = 0; i < count; ++i, vertex = vertex->next)
	{
		if (vertex->z > top_z)
			top_z = vertex->z, top_index = i;
		if (vertex->z < bottom_z)
			bottom_z = vertex->z, bottom_index = i;
	}
	// When no corner is higher than another, no vertical rate can be measured and the coarsest mip
	// is used.
	uint32_t mip = 3;
	if (top_index != bottom_index)
		mip = SelectWallMip(corners[bottom_index].v - corners[top_index].v, corners[bottom_index].x - corners[top_index].x,
			corners[bottom_index].y - corners[top_index].y);

	Surface* const surface = GetWallSurface(record, mip);
	if (surface == nullptr)
		return;
	for (uint32_t i = 0; i < count; ++i)
	{
		// u and v are in mip-0 texels and must shrink to the chosen level's size.
		corners[i].u >>= mip;
		corners[i].v >>= mip;
	}
	rasterizer_.SetTexture(surface->width, surface->height, surface->GetTexels());
	(rasterizer_.*SelectWallMember(is_static, texture.has_holes))(corners, count, o <= 0.0f);
	// Runs after drawing, and the holes flag tells the hierarchy that the wall isn't solid.
	rasterizer_.UpdateOcclusionHierarchy(corners, count, texture.has_holes);
}

} // namespace Varkhold
