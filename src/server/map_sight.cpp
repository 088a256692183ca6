/*
 * Decides whether a straight segment between two points is free of sight blockers. CanSee
 * normalizes the segment and walks the grid cells under its horizontal projection, testing the
 * indexed static walls and models there and stopping the walk at the first block. It then tests
 * the unindexed models and the dynamic walls. Only hits no farther than the segment length count,
 * so objects beyond the target point do not block.
 */
#include "server/map.h"

#include "server/cell_walk.h"
#include "server/collision_geometry.h"
#include "server/map_data_access.h"

#include <cmath>

namespace Varkhold
{

namespace
{

bool IsShootThrough(const MapData& map_data, const uint8_t texture_id)
{
	// A texture id outside the table counts as solid, so such a wall blocks sight.
	return texture_id < std::size(map_data.walls_textures) && map_data.walls_textures[texture_id].flags[1];
}

// The horizontal distance a ray may travel before it leaves the room through
// the floor or the ceiling (when it starts between them).
float RayWalkLength(const Vec3& from, const Vec3& direction, const float length)
{
	float walk = std::min(c_max_cell_walk_length, direction.xy().Length() * length);
	// A ray that starts between the floor and the ceiling walks only until it crosses the plane it
	// is heading for.
	if (from.z >= 0.0f && from.z <= 2.0f && direction.z != 0.0f)
	{
		const float plane_z = direction.z < 0.0f ? 0.0f : 2.0f;
		const float t = (plane_z - from.z) / direction.z;
		walk = std::min(walk, t * direction.xy().Length());
	}
	return walk;
}

} // namespace

bool Map::IsModelBlockingSight(
	const uint32_t model_index, const Vec3& from, const Vec3& direction, const float max_square_distance) const
{
	const StaticModel& model = static_models_[model_index];
	const MapData::ModelDescription* description = GetModelDescription(model.model_id);
	const Model* geometry = GetModel(model.model_id);
	// Picked models, unknown ids and models without a positive radius never block.
	if (model.picked || description == nullptr || geometry == nullptr || !(description->radius > 0.0f))
		return false;
	Vec3 hit;
	return RayIntersectCylinder(
			model.pos.xy(), description->radius, model.pos.z + geometry->z_min, model.pos.z + geometry->z_max,
			from, direction, hit) &&
		(hit - from).SquareLength() <= max_square_distance;
}

bool Map::CanSee(const Vec3& from, const Vec3& to) const
{
	// Identical points always see each other, while a direction that cannot be normalized counts
	// as not seeing.
	if (from == to)
		return true;
	Vec3 direction = to - from;
	const float length = direction.Length();
	if (!direction.NormalizeSafe())
		return false;
	const float max_square_distance = length * length;

	bool blocked = false;
	const auto test_wall = [&](const Vec2& a, const Vec2& b, float z_bottom, float z_top)
	{
		Vec3 hit;
		if (RayIntersectWall(a, b, z_bottom, z_top, from, direction, hit) &&
			(hit - from).SquareLength() <= max_square_distance)
			blocked = true;
	};

	Vec2 horizontal = direction.xy();
	horizontal.Normalize();
	WalkCellsAlongRay(from.xy(), horizontal, RayWalkLength(from, direction, length), [&](uint32_t x, uint32_t y)
	{
		collision_index_.ForEachElementInCell(int32_t(x), int32_t(y), [&](const CollisionIndex::Element& element)
		{
			if (element.kind == CollisionIndex::ElementKind::StaticWall)
			{
				const MapData::Wall& wall = map_data_->static_walls[element.index];
				if (!IsShootThrough(*map_data_, wall.texture_id))
					test_wall(
						WallEnd0(wall), WallEnd1(wall),
						0.0f, 2.0f);
			}
			else if (IsModelBlockingSight(element.index, from, direction, max_square_distance))
				blocked = true;
		});
		// Returning false stops the walk as soon as something blocks.
		return !blocked;
	});
	if (blocked)
		return false;

	for (const uint16_t model_index : collision_index_.GetUnindexedModels())
		if (IsModelBlockingSight(model_index, from, direction, max_square_distance))
			return false;

	// Static walls span heights 0 to 2, while dynamic walls span their own z to z+2. Zero-length
	// dynamic walls are skipped.
	for (const DynamicWall& wall : dynamic_walls_)
		if (wall.vert_pos[0] != wall.vert_pos[1] && !IsShootThrough(*map_data_, wall.texture_id))
			test_wall(wall.vert_pos[0], wall.vert_pos[1], wall.z, wall.z + 2.0f);
	return !blocked;
}

} // namespace Varkhold
