/*
 * Tracks which walls the player has seen by casting a 320-column depth buffer from the camera.
 * Update builds a 90-degree view matrix in the same way as the 3D view. Each wall with a visible
 * texture is clipped against a forward line and two side lines, its ends are projected to columns,
 * and each column keeps the nearest wall. The winners of all columns are then marked seen.
 */
#include "client/minimap_state.h"

#include "client/map_state.h"
#include "client/movement_controller.h"
#include "common/log.h"
#include "common/mat.h"
#include "common/math_utils.h"
#include "resources/map_data.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Varkhold
{

namespace
{

// The forward clip line is pushed out by this same distance, so clipped walls start at the
// projection's near plane.
constexpr float c_z_near = 1.0f / 16.0f;
constexpr float c_z_far = 128.0f;

enum class HitKind : uint8_t
{
	None,
	StaticWall,
	DynamicWall,
};

struct Column
{
	// A column starts at depth 1, and only a smaller projected depth replaces it.
	float depth = 1.0f;
	HitKind kind = HitKind::None;
	uint32_t index = 0;
};

using Columns = std::array<Column, MinimapState::c_columns>;

struct ClipLine
{
	Vec2 normal;
	float distance = 0.0f;
};

// Keeps the part of the segment with Dot(normal, v) + distance > 0.
bool ClipSegment(const ClipLine& line, Vec2& v0, Vec2& v1)
{
	// These are signed distances. With d0 = -1 and d1 = 3, v0 moves to v1 + (v0 - v1) * 0.75,
	// which is the point where the segment crosses the line.
	const float d0 = Dot(line.normal, v0) + line.distance;
	const float d1 = Dot(line.normal, v1) + line.distance;
	if (d0 <= 0.0f && d1 <= 0.0f)
		return false;
	if (d0 <= 0.0f)
		v0 = v1 + (v0 - v1) * (d1 / (d1 - d0));
	else if (d1 <= 0.0f)
		v1 = v0 + (v1 - v0) * (d0 / (d0 - d1));
	return true;
}

struct ScreenPoint
{
	float x;
	float depth;
};

ScreenPoint Project(const Mat4& m, const Vec2& v)
{
	const Vec3 p = Vec3(v, 0.0f) * m;
	// w is the fourth component of (x, y, 0, 1) times m, and dividing by it applies the
	// perspective. The z row m[11] drops out because z is 0.
	const float w = v.x * m[3] + v.y * m[7] + m[15];
	// Maps x/w from -1..1 onto columns 0..320; for example, x/w = 0 gives column 160.
	return {(p.x / w + 1.0f) * float(MinimapState::c_columns / 2), p.z / w};
}

// Halves away from zero.
int Nearest(float x)
{
	return int(std::round(x));
}

void CastWall(
	const Mat4& view_matrix, const std::array<ClipLine, 3>& clip_lines,
	Vec2 v0, Vec2 v1, HitKind kind, uint32_t index, Columns& columns)
{
	for (const ClipLine& line : clip_lines)
		if (!ClipSegment(line, v0, v1))
			return;

	ScreenPoint a = Project(view_matrix, v0);
	ScreenPoint b = Project(view_matrix, v1);
	// A wall seen edge-on covers no columns, and letting it through would divide by zero in the
	// depth step.
	if (a.x == b.x)
		return;
	if (a.x > b.x)
		std::swap(a, b);

	// A column is filled when its centre lies between the rounded ends. With a.x = 10.3 and b.x =
	// 12.6, first is 10 and end is 13, so columns 10 to 12 are filled.
	const int first = std::max(0, Nearest(a.x));
	const int end = std::min(int(MinimapState::c_columns), Nearest(b.x));
	const float depth_step = (b.depth - a.depth) / (b.x - a.x);
	for (int c = first; c < end; ++c)
	{
		// Depth is interpolated linearly in screen x at the column centre.
		const float depth = a.depth + (float(c) + 0.5f - a.x) * depth_step;
		Column& column = columns[size_t(c)];
		if (depth < column.depth)
		{
			column.depth = depth;
			column.kind = kind;
			column.index = index;
		}
	}
}

} // namespace

MinimapState::MinimapState(std::shared_ptr<const MapData> map_data)
	: map_data_(std::move(map_data))
	, static_walls_visibility_(map_data_->static_walls.size(), false)
	, dynamic_walls_visibility_(map_data_->dynamic_walls.size(), false)
{
}

void MinimapState::Update(const MapState& map_state, const Vec2& camera_position, float view_angle)
{
	Mat4 translate, rotate, perspective;
	translate.Translate(Vec3(-camera_position.x, -camera_position.y, 0.0f));
	rotate.RotateZ(-view_angle);
	perspective.PerspectiveProjection(1.0f, c_pi * 0.5f, c_z_near, c_z_far);
	const Mat4 view_matrix = translate * rotate * MakeViewAxisSwapMatrix() * perspective;

	// The view is 90 degrees wide around the look direction.
	std::array<ClipLine, 3> clip_lines;
	// Normals are at 90, 135 and 45 degrees past the yaw. At yaw 0 this gives forward (0, 1) and
	// the two 45-degree side lines.
	const float line_angles[3]{view_angle + c_pi * 0.5f, view_angle + c_pi * 0.75f, view_angle + c_pi * 0.25f};
	for (unsigned i = 0; i < 3; ++i)
	{
		clip_lines[i].normal = Vec2(std::cos(line_angles[i]), std::sin(line_angles[i]));
		clip_lines[i].distance = -Dot(clip_lines[i].normal, camera_position);
	}
	// Only the forward line moves, to c_z_near ahead of the camera; the side lines pass through
	// the camera.
	clip_lines[0].distance -= c_z_near;

	Columns columns;

	const std::vector<MapData::Wall>& static_walls = map_data_->static_walls;
	for (uint32_t i = 0; i < static_walls.size(); ++i)
	{
		const MapData::Wall& wall = static_walls[i];
		if (wall.texture_id <= c_max_visible_texture_id)
			CastWall(view_matrix, clip_lines, Vec2(wall.x0, wall.y0), Vec2(wall.x1, wall.y1), HitKind::StaticWall, i, columns);
	}

	// The map state's walls match this level's (both come from the same map data).
	const MapState::DynamicWalls& dynamic_walls = map_state.GetDynamicWalls();
	// Capped to the sizes taken at construction, so no index from the map state can run past the
	// visibility list.
	const size_t dynamic_walls_count = std::min(dynamic_walls.size(), dynamic_walls_visibility_.size());
	for (uint32_t i = 0; i < dynamic_walls_count; ++i)
	{
		const MapState::DynamicWall& wall = dynamic_walls[i];
		if (wall.texture_id <= c_max_visible_texture_id)
			CastWall(view_matrix, clip_lines, wall.vert_pos[0], wall.vert_pos[1], HitKind::DynamicWall, i, columns);
	}

	// Only the nearest wall in each column is marked, so walls hidden behind others stay unseen.
	for (const Column& column : columns)
	{
		if (column.kind == HitKind::StaticWall)
			static_walls_visibility_[column.index] = true;
		else if (column.kind == HitKind::DynamicWall)
			dynamic_walls_visibility_[column.index] = true;
	}
}

void MinimapState::SetState(const WallsVisibility& static_walls_visibility, const WallsVisibility& dynamic_walls_visibility)
{
	if (static_walls_visibility.size() != static_walls_visibility_.size() ||
		dynamic_walls_visibility.size() != dynamic_walls_visibility_.size())
	{
		Log::Info("Invalide minimap state");
		return;
	}
	static_walls_visibility_ = static_walls_visibility;
	dynamic_walls_visibility_ = dynamic_walls_visibility;
}

} // namespace Varkhold
