/*
 * Finds the nearest thing a shot ray meets. TraceShot walks the grid cells under the ray's
 * horizontal projection and tests the static walls and indexed static models in them. It then
 * tests the unindexed models, every dynamic wall, every actor except the one to skip, and the
 * floor and ceiling planes. Each candidate hit goes to a NearestHit, which keeps only the closest
 * one within max_length, so the result either describes that hit or stays default-built.
 */
#include "server/map.h"

#include "server/cell_walk.h"
#include "server/collision_geometry.h"
#include "server/map_data_access.h"
#include "server/map_mechanics_helpers.h"

#include <algorithm>
#include <cmath>

// The trace of a shot: the nearest wall, model, actor, floor or ceiling a ray hits.

namespace Varkhold
{

namespace
{

constexpr float c_ceiling_z = 2.0f;

// Keeps the nearest candidate.
struct NearestHit
{
	Vec3 origin;
	float best_square_distance;
	MapHitResult result;

	// The negated comparison also rejects a NaN distance. On an exact tie the earlier offer wins,
	// so the order of the tests decides ties.
	void Offer(const MapHitResult::ObjectType type, const uint32_t index, const Vec3& hit)
	{
		const float square_distance = (hit - origin).SquareLength();
		if (!(square_distance < best_square_distance))
			return;
		best_square_distance = square_distance;
		result.object_type = type;
		result.object_index = index;
		result.pos = hit;
	}
};

// The horizontal distance a ray walks before it leaves the room through the
// floor or the ceiling (when it starts between them).
float ShotWalkLength(const Vec3& origin, const Vec3& direction, const float max_length)
{
	// Worked case: a unit direction (0.6, 0, -0.8) from height 1 has horizontal length 0.6 and
	// reaches the floor at ray length 1.25. The walk is then cut to 0.75 if that is below the
	// other two limits.
	const float horizontal = direction.xy().Length();
	float walk = std::min(c_max_cell_walk_length, max_length * horizontal);
	// A ray that starts above the ceiling or below the floor gets no plane cut.
	if (origin.z >= 0.0f && origin.z <= c_ceiling_z && direction.z != 0.0f)
	{
		const float plane_z = direction.z < 0.0f ? 0.0f : c_ceiling_z;
		walk = std::min(walk, (plane_z - origin.z) / direction.z * horizontal);
	}
	return walk;
}

bool IsHoleIn(const uint8_t* layer, const Vec3& hit)
{
	const float x = std::floor(hit.x), y = std::floor(hit.y);
	if (!(x >= 0.0f && y >= 0.0f && x < float(MapData::c_size) && y < float(MapData::c_size)))
		return true; // outside the grid there is no surface
	const uint8_t texture = layer[uint32_t(x) + uint32_t(y) * MapData::c_size];
	// Either of the two texture ids at that cell marks an opening in the layer.
	return texture == MapData::c_empty_floor_texture_id || texture == MapData::c_empty_floor_texture_id + 1;
}

} // namespace

MapHitResult Map::TraceShot(
	const Vec3& origin, const Vec3& direction, const float max_length, const uint16_t skip_actor_id) const
{
	// Starting at max_length squared means that hits farther than max_length are never kept.
	NearestHit nearest{origin, max_length * max_length, {}};
	Vec3 hit;

	const auto test_model = [&](const uint32_t model_index)
	{
		const StaticModel& model = static_models_[model_index];
		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		const Model* geometry = GetModel(model.model_id);
		// Picked models, unknown model ids and models without a positive radius cannot be hit.
		if (model.picked || description == nullptr || geometry == nullptr || !(description->radius > 0.0f))
			return;
		if (RayIntersectCylinder(
				model.pos.xy(), description->radius, model.pos.z + geometry->z_min, model.pos.z + geometry->z_max,
				origin, direction, hit))
			nearest.Offer(MapHitResult::ObjectType::Model, model_index, hit);
	};

	Vec2 horizontal = direction.xy();
	horizontal.Normalize();
	// The cell walk only limits which indexed objects are tested; the intersection tests
	// themselves use the full 3D ray.
	WalkCellsAlongRay(origin.xy(), horizontal, ShotWalkLength(origin, direction, max_length), [&](uint32_t x, uint32_t y)
	{
		collision_index_.ForEachElementInCell(int32_t(x), int32_t(y), [&](const CollisionIndex::Element& element)
		{
			if (element.kind == CollisionIndex::ElementKind::StaticModel)
			{
				test_model(element.index);
				return;
			}
			const MapData::Wall& wall = map_data_->static_walls[element.index];
			if (!IsWallTextureShootThrough(*map_data_, wall.texture_id) &&
				RayIntersectWall(WallEnd0(wall), WallEnd1(wall), 0.0f, c_ceiling_z, origin, direction, hit))
				nearest.Offer(MapHitResult::ObjectType::StaticWall, element.index, hit);
		});
		// The walk never stops early, so every cell up to the walk length is tested.
		return true;
	});
	for (const uint16_t model_index : collision_index_.GetUnindexedModels())
		test_model(model_index);

	for (uint32_t i = 0; i < dynamic_walls_.size(); ++i)
	{
		const DynamicWall& wall = dynamic_walls_[i];
		// Walls whose two vertices coincide are skipped. A dynamic wall spans from its own z up to
		// c_ceiling_z above it.
		if (wall.vert_pos[0] != wall.vert_pos[1] && !IsWallTextureShootThrough(*map_data_, wall.texture_id) &&
			RayIntersectWall(wall.vert_pos[0], wall.vert_pos[1], wall.z, wall.z + c_ceiling_z, origin, direction, hit))
			nearest.Offer(MapHitResult::ObjectType::DynamicWall, i, hit);
	}

	for (const auto& [id, actor] : monsters_)
		if (id != skip_actor_id && actor->TestShot(origin, direction, hit))
			nearest.Offer(MapHitResult::ObjectType::Monster, id, hit);

	// A floor hit reports index 0 and a ceiling hit reports index 1. A plane hit over an
	// empty-texture cell or outside the grid is ignored, and the shot passes through.
	if (RayIntersectXYPlane(0.0f, origin, direction, hit) && !IsHoleIn(map_data_->floor_textures, hit))
		nearest.Offer(MapHitResult::ObjectType::FloorOrCeiling, 0, hit);
	if (RayIntersectXYPlane(c_ceiling_z, origin, direction, hit) && !IsHoleIn(map_data_->ceiling_textures, hit))
		nearest.Offer(MapHitResult::ObjectType::FloorOrCeiling, 1, hit);

	return nearest.result;
}

} // namespace Varkhold
