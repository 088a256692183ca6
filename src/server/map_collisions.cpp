/*
 * Keeps actors out of the map's solid parts and answers floor-height queries. Static walls and
 * static models are found through the collision index, visiting each element once, while unindexed
 * models and every dynamic wall are tested on each call. CollideWithMap moves one position out of
 * walls and models, then clamps it to floor and ceiling, and collects the normals it was pushed
 * along. Map::CollideActorsWithMap applies this to every actor and cuts their speed along those
 * normals, and PushActorsApart then separates overlapping living actors.
 */
#include "server/map.h"

#include "server/collision_geometry.h"
#include "server/map_data_access.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// Highest rise an actor can climb onto, or lowest drop under a model it can duck beneath.
constexpr float c_step_height = 0.4f;
constexpr float c_step_speed = 2.5f; // units per second of climbing onto a low model
constexpr float c_ceiling_z = 2.0f;
// Dynamic walls whose z is at or above this are skipped by collision.
constexpr float c_dynamic_wall_max_z = 1.25f;
// Dynamic walls with this texture or a higher one block from both sides.
constexpr uint8_t c_first_two_sided_wall_texture = 87;

// The cells of a square around a position, kept inside the grid. Non-finite
// positions give no cells.
struct CellRange
{
	// x1 and y1 below x0 and y0 make the loops over an empty range run zero times.
	int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

CellRange CellsAround(const Vec2& position, const float reach)
{
	CellRange r;
	if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(reach))
		return r;
	// For position (10.3, 0.2) and reach 0.6 this gives x 9..10 and y 0..0, since -0.4 floors to
	// -1 and clamps to 0.
	const auto clamp = [](float v) { return int32_t(std::clamp(std::floor(v), 0.0f, float(Map::c_grid_size - 1))); };
	r.x0 = clamp(position.x - reach);
	r.x1 = clamp(position.x + reach);
	r.y0 = clamp(position.y - reach);
	r.y1 = clamp(position.y + reach);
	return r;
}

// Calls func(element) for every element of the index in the cells near a
// position, each element once (a wall or a model may lie in several cells).
template <typename Func>
void ForEachElementNear(const Map& map, const Vec2& position, const float reach, const Func& func)
{
	const CollisionIndex& index = map.GetCollisionIndex();
	std::vector<uint16_t> visited;
	const CellRange cells = CellsAround(position, reach);
	for (int32_t y = cells.y0; y <= cells.y1; ++y)
		for (int32_t x = cells.x0; x <= cells.x1; ++x)
			index.ForEachElementInCell(x, y, [&](const CollisionIndex::Element& element)
			{
				// The element is re-encoded as the key, because a wall or model spanning cells is
				// listed in each of them.
				const uint16_t code = CollisionIndex::Encode(element.kind, element.index);
				if (std::find(visited.begin(), visited.end(), code) != visited.end())
					return;
				visited.push_back(code);
				func(element);
			});
}

bool IsWalkThrough(const MapData& map_data, const uint8_t texture_id)
{
	// A texture id outside the table counts as solid.
	return texture_id < std::size(map_data.walls_textures) && map_data.walls_textures[texture_id].flags[0];
}

// One model against the actor: climb onto it, slide under it, or be pushed aside.
void CollideWithModel(
	const Map& map, const Map::StaticModel& model, Vec3& position, const float height, const float radius,
	const float dt, const float zb, const float zt, bool& on_floor, MovementRestriction& restriction)
{
	const MapData::ModelDescription* description = map.GetModelDescription(model.model_id);
	const Model* geometry = map.GetModel(model.model_id);
	// A picked-up key is gone.
	if (model.picked || description == nullptr || geometry == nullptr || !(description->radius > 0.0f))
		return;
	const float bottom = model.pos.z + geometry->z_min, top = model.pos.z + geometry->z_max;
	// The vertical test uses the actor's start heights zb and zt, not the position already moved
	// by earlier elements.
	if (!(top >= zb && bottom <= zt))
		return;

	Vec2 out;
	if (!CollideCircleWithSquare(model.pos.xy(), model.angle, description->radius, position.xy(), radius, out))
		return;

	// Climbing also needs headroom: the actor's height on top of the model must stay under the
	// ceiling.
	if (top - zb <= c_step_height && height + top <= c_ceiling_z)
	{
		if (top > position.z)
			position.z = std::min(position.z + c_step_speed * dt, top);
		if (top <= position.z)
			on_floor = true;
	}
	else if (zt - bottom <= c_step_height && bottom - height >= 0.0f)
	{
		if (position.z > bottom - height)
			position.z = std::max(position.z - c_step_speed * dt, bottom - height);
	}
	else
	{
		const Vec2 d = out - position.xy();
		const float d2 = d.SquareLength();
		if (d2 > 0.0f)
			restriction.AddNormal(d / d2);
		// Otherwise the actor is pushed out to the position returned by the square test.
		position.x = out.x;
		position.y = out.y;
	}
}

} // namespace

float Map::GetFloorLevel(const Vec2& position, const float radius) const
{
	float result = 0.0f;
	const auto consider = [&](const uint32_t model_index)
	{
		const MapData::StaticModel& placement = map_data_->static_models[model_index];
		if (placement.is_dynamic)
			return;
		// The level's placement decides, whatever the difficulty.
		const MapData::ModelDescription* description = GetModelDescription(placement.model_id);
		const Model* geometry = GetModel(placement.model_id);
		// Only kind-code-0 models with a positive radius can be floors.
		if (description == nullptr || geometry == nullptr || ModelKindCode(*description) != 0 || !(description->radius > 0.0f))
			return;
		if (!(geometry->z_max < 1.05f && geometry->z_min < 0.95f))
			return;
		// The current position and angle are used, while the filters above come from the
		// placement.
		const StaticModel& model = static_models_[model_index];
		Vec2 unused;
		if (CollideCircleWithSquare(model.pos.xy(), model.angle, description->radius, position, radius, unused))
			result = std::max(result, geometry->z_max);
	};
	// The extra 0.1 widens the cell search beyond the circle itself.
	ForEachElementNear(*this, position, radius + 0.1f, [&](const CollisionIndex::Element& element)
	{
		if (element.kind == CollisionIndex::ElementKind::StaticModel)
			consider(element.index);
	});
	// Unindexed models are tested as well; dynamic placements among them are rejected by consider.
	for (const uint16_t model_index : collision_index_.GetUnindexedModels())
		consider(model_index);
	// With no low model under the circle the floor is at 0.
	return result;
}

Vec3 CollideWithMap(
	const Map& map, const Vec3& in_position, const float height, const float radius, const Time step,
	bool& out_on_floor, MovementRestriction& out_restriction)
{
	const MapData& map_data = map.GetMapData();
	const float dt = step.ToSeconds();
	Vec3 position = in_position;
	out_on_floor = false;
	// The vertical extent is fixed from the input, so every element is judged against the actor's
	// starting height.
	const float zb = position.z, zt = zb + height;

	const auto collide_with_model = [&](const uint32_t model_index)
	{
		CollideWithModel(
			map, map.GetStaticModels()[model_index], position, height, radius, dt, zb, zt, out_on_floor, out_restriction);
	};
	// Each element sees the position as moved by the ones before, so the visiting order can change
	// the result.
	ForEachElementNear(map, position.xy(), radius + 0.1f, [&](const CollisionIndex::Element& element)
	{
		if (element.kind == CollisionIndex::ElementKind::StaticModel)
		{
			collide_with_model(element.index);
			return;
		}
		const MapData::Wall& wall = map_data.static_walls[element.index];
		if (IsWalkThrough(map_data, wall.texture_id))
			return;
		const Vec2 a = WallEnd0(wall), b = WallEnd1(wall);
		Vec2 out;
		if (!CollideCircleWithSegment(a, b, position.xy(), radius, out))
			return;
		position.x = out.x;
		position.y = out.y;
		out_restriction.AddNormal(WallNormal(a, b));
	});
	for (const uint16_t model_index : map.GetCollisionIndex().GetUnindexedModels())
		collide_with_model(model_index);

	for (const Map::DynamicWall& wall : map.GetDynamicWalls())
	{
		const Vec2& a = wall.vert_pos[0];
		const Vec2& b = wall.vert_pos[1];
		if (a == b || IsWalkThrough(map_data, wall.texture_id))
			continue;
		// A dynamic wall is treated as 2 tall from its z, and must overlap the actor's vertical
		// extent.
		if (!(wall.z < c_dynamic_wall_max_z && zt >= wall.z && zb <= wall.z + 2.0f))
			continue;
		// Most dynamic walls (doors) block from their front side only.
		const bool two_sided = wall.texture_id >= c_first_two_sided_wall_texture;
		// The cross product of the wall direction and the actor's offset from end a gives which
		// side of the wall the actor is on.
		const float side = (b.y - a.y) * (position.x - a.x) - (b.x - a.x) * (position.y - a.y);
		if (!two_sided && side > 0.0f)
			continue;
		Vec2 out;
		if (!CollideCircleWithSegment(a, b, position.xy(), radius, out))
			continue;
		position.x = out.x;
		position.y = out.y;
		out_restriction.AddNormal(WallNormal(a, b));
	}

	// The floor and ceiling clamps run last, after every push.
	if (position.z <= 0.0f)
	{
		position.z = 0.0f;
		out_on_floor = true;
	}
	if (position.z + height > c_ceiling_z)
		position.z = c_ceiling_z - height;
	return position;
}

void Map::CollideActorsWithMap(const Time step)
{
	for (const auto& [id, actor] : monsters_)
	{
		const auto player = players_.find(id);
		// A noclip player keeps its position and speed untouched.
		if (player != players_.end() && player->second->IsNoclip())
			continue;

		const float height = actor->GetCollisionHeight();
		bool on_floor = false;
		MovementRestriction restriction;
		const Vec3 position =
			CollideWithMap(*this, actor->Position(), height, actor->GetCollisionRadius(), step, on_floor, restriction);
		actor->SetPosition(position);
		actor->SetMovementRestriction(restriction);
		actor->SetOnFloor(on_floor);

		// Stop the part of the speed that runs into the ceiling or an obstacle.
		if (position.z + height >= c_ceiling_z)
			actor->ClampSpeed(Vec3(0.0f, 0.0f, -1.0f));
		// Speed is clamped against each normal collected by the collision.
		for (uint32_t i = 0; i < restriction.Count(); ++i)
			actor->ClampSpeed(Vec3(restriction.Normal(i), 0.0f));
	}
}

void Map::PushActorsApart()
{
	for (const auto& [a_id, a] : monsters_)
	{
		// Actors with health below 1 neither push nor are pushed.
		if (a->Health() < 1)
			continue;
		const bool a_is_player = players_.count(a_id) != 0;
		// Each ordered pair is visited, so a pair is met once from each side.
		for (const auto& [b_id, b] : monsters_)
		{
			if (b_id == a_id || b->Health() < 1)
				continue;
			const Vec2 delta = b->Position().xy() - a->Position().xy();
			const float square_distance = delta.SquareLength();
			// Distances above 8 are rejected before taking the square root.
			if (square_distance > 64.0f)
				continue;
			const float distance = std::sqrt(square_distance);
			const float ra = a->GetCollisionRadius(), rb = b->GetCollisionRadius();
			if (distance > ra + rb)
				continue;
			const Vec2 a_z = a->GetZMinMax() + Vec2(a->Position().z, a->Position().z);
			const Vec2 b_z = b->GetZMinMax() + Vec2(b->Position().z, b->Position().z);
			// Vertical ranges must overlap strictly; actors that only touch in height pass.
			if (!(a_z.y > b_z.x && b_z.y > a_z.x))
				continue;

			// For radii 0.5 and 0.5 at distance 0.6 the penetration is 0.4, moved 0.2 each at
			// share 0.5.
			const float penetration = ra + rb - distance;
			// Actors at one spot have no direction between them: part them along x.
			Vec2 n = distance > 0.0f ? delta / distance : Vec2(1.0f, 0.0f);
			const bool b_is_player = players_.count(b_id) != 0;
			// share is the part of the penetration a moves back, and b moves the rest forward. A
			// player against a monster is moved the whole way.
			float share = 0.5f;
			if (a_is_player && !b_is_player)
				share = 1.0f;
			else if (!a_is_player && b_is_player)
				share = 0.0f;
			const bool a_blocked = a->GetMovementRestriction().IsBlocked(-n);
			const bool b_blocked = b->GetMovementRestriction().IsBlocked(n);
			// A side blocked by walls overrides the player rule and pushes the other actor the
			// whole way.
			if (a_blocked && !b_blocked)
				share = 0.0f;
			else if (b_blocked && !a_blocked)
				share = 1.0f;

			a->SetPosition(a->Position() - Vec3(n * (penetration * share), 0.0f));
			b->SetPosition(b->Position() + Vec3(n * (penetration * (1.0f - share)), 0.0f));
		}
	}
}

} // namespace Varkhold
