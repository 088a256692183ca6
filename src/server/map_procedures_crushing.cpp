#include "server/map.h"

#include "server/collision_geometry.h"

#include <algorithm>
#include <cmath>

// Walls and models that a mortal procedure moves kill the actors they push
// against an obstacle.

namespace Varkhold
{

namespace
{

constexpr int32_t c_crush_damage = 100000;
constexpr float c_min_push_cosine = 0.2f;

// The direction in which the obstacle pushes the actor out.
Vec2 PushDirection(const Vec2& pushed_out, const Vec2& center)
{
	Vec2 n = pushed_out - center;
	n.Normalize();
	return n;
}

// Every actor, players too, is crushed by the description radius of its monster id;
// only a missing description falls back to its body for collisions.
float CrushRadius(const GameResources& resources, const MonsterBase& actor)
{
	const uint8_t monster_id = actor.MonsterId();
	if (monster_id < resources.monsters_description.size())
		return resources.monsters_description[monster_id].radius;
	return actor.GetCollisionRadius();
}

} // namespace

void Map::TickCrushing(const Time now)
{
	const auto crush = [&](const uint16_t id, MonsterBase& actor)
	{
		actor.Hit(c_crush_damage, Vec2(), 0, *this, id, now);
	};

	for (const DynamicWall& wall : dynamic_walls_)
	{
		const Vec2 a = wall.vert_pos[0], b = wall.vert_pos[1];
		if (!wall.mortal || a == b)
			continue;
		const Vec2 wall_normal(a.y - b.y, b.x - a.x);
		for (const auto& [id, actor] : monsters_)
		{
			const Vec2 center = actor->Position().xy();
			Vec2 out;
			if (!CollideCircleWithSegment(a, b, center, CrushRadius(*resources_, *actor), out))
				continue;
			const float t = std::clamp(Dot(out - a, b - a) / (b - a).SquareLength(), 0.0f, 1.0f);
			const Vec2 v = wall.vert_velocity[0] * (1.0f - t) + wall.vert_velocity[1] * t;
			const float v_length = v.Length();
			if (!(v_length > 0.0f) || Dot(v, wall_normal) / (v_length * wall_normal.Length()) < c_min_push_cosine)
				continue;
			if (actor->GetMovementRestriction().IsBlocked(PushDirection(out, center)))
				crush(id, *actor);
		}
	}

	for (const StaticModel& model : static_models_)
	{
		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		const float speed = model.velocity.Length();
		if (!model.mortal || model.picked || description == nullptr || !(description->radius > 0.0f) || !(speed > 0.0f))
			continue;
		for (const auto& [id, actor] : monsters_)
		{
			const Vec2 center = actor->Position().xy();
			Vec2 out;
			if (!CollideCircleWithSquare(
					model.pos.xy(), model.angle, description->radius, center, CrushRadius(*resources_, *actor), out))
				continue;
			const Vec2 n = PushDirection(out, center);
			if (Dot(model.velocity / speed, n) >= c_min_push_cosine && actor->GetMovementRestriction().IsBlocked(n))
				crush(id, *actor);
		}
	}
}

} // namespace Varkhold
