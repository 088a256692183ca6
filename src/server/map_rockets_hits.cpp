/*
 * Applies the result of a rocket or shot hit found by the rocket code. ApplyRocketHit moves the
 * impact point just off the surface, lets every actor hear it, runs a blast for visible rockets,
 * adds effects and a sound, then starts the procedures tied to the hit object by shoot links.
 * Instant shots damage a breakable model or an actor directly. Blast hurts actors and breakable
 * models with damage that falls off linearly with distance. DamageModel destroys a model whose
 * health drops below 1 and starts its destroy links.
 */
#include "server/map.h"

#include "server/collision_geometry.h"
#include "server/map_data_access.h"
#include "server/map_mechanics_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

// What a shot or a rocket does where it hits: noise, blast, effects and
// sounds, shoot and destroy links, damage to breakable models and actors.

namespace Varkhold
{

namespace
{

constexpr float c_impact_offset = 1.0f / 32.0f;
constexpr uint8_t c_actor_hit_particle = 1;
constexpr uint32_t c_impact_sound_base = 30; // the impact sound of rocket type t is t + 30

using Kind = MapHitResult::ObjectType;

// d - d / 4 + a random part of up to d / 2; no damage for d <= 0.
int32_t RandomDamage(const int32_t d, LongRand& random)
{
	if (d <= 0)
		return 0;
	// d = 20 gives 15 plus 0 to 10, so 15 to 25; d = 1 gives exactly 1.
	return d - d / 4 + int32_t(random.Rand() % (uint32_t(d) / 2u + 1u));
}

// Linear falloff from full damage inside the body to none at the radius.
int32_t BlastDamage(const float distance, const float radius, const int32_t damage)
{
	if (distance <= 0.0f)
		return damage;
	// Callers pass distance no greater than radius. Distance 1, radius 4 and damage 100 give
	// floor(0.75 * 100) = 75, and at the radius the damage is 0.
	return TruncToInt(std::floor((1.0f - distance / radius) * float(damage)));
}

// The wall's normal turned towards the side the shot came from.
Vec2 FacingNormal(const Vec2& a, const Vec2& b, const Vec3& shot_direction)
{
	const Vec2 n = WallNormal(a, b);
	// The sign is chosen by which side the shot's horizontal direction points to.
	return Dot(n, shot_direction.xy()) > 0.0f ? -n : n;
}

} // namespace

void Map::ApplyRocketHit(const Rocket& rocket, const RocketDescription& description, const MapHitResult& hit, const Time now)
{
	const bool instant = description.model_file_name[0] == '\0';
	const uint32_t index = hit.object_index;

	// The effects appear just off the surface that was hit.
	Vec3 impact = hit.pos;
	switch (hit.object_type)
	{
	case Kind::StaticWall:
	{
		const MapData::Wall& wall = map_data_->static_walls[index];
		impact += Vec3(FacingNormal(WallEnd0(wall), WallEnd1(wall), rocket.normalized_direction) * c_impact_offset, 0.0f);
		break;
	}
	case Kind::DynamicWall:
	{
		const DynamicWall& wall = dynamic_walls_[index];
		impact += Vec3(FacingNormal(wall.vert_pos[0], wall.vert_pos[1], rocket.normalized_direction) * c_impact_offset, 0.0f);
		break;
	}
	case Kind::Model:
	{
		// Pushed outward from the model's centre in the horizontal plane.
		Vec2 away = hit.pos.xy() - static_models_[index].pos.xy();
		away.Normalize();
		impact += Vec3(away * c_impact_offset, 0.0f);
		break;
	}
	case Kind::FloorOrCeiling:
		// Index 0 is the floor, so the point moves up; any other index is a ceiling and the point
		// moves down.
		impact.z += index == 0 ? c_impact_offset : -c_impact_offset;
		break;
	case Kind::Monster:
	case Kind::None:
		break;
	}

	// Every entry of monsters_ gets the noise at the offset point.
	for (const auto& [id, actor] : monsters_)
		actor->HearNoise(impact, *this, id, now);

	const int32_t damage = description.int_params[0];
	// Visible rockets deal damage only through the blast, centred on the exact hit point with
	// radius float_param.
	if (!instant)
		if (const int32_t blast_damage = RandomDamage(damage, *random_); blast_damage > 0)
			Blast(hit.pos, description.float_param, blast_damage, rocket.owner_id, now);

	uint8_t sound_id = 0;
	// The sound id is the rocket type plus 30. When ToSoundId cannot convert it, no sound plays.
	const bool has_sound = ToSoundId(int64_t(rocket.rocket_type_id) + c_impact_sound_base, sound_id);
	if (hit.object_type == Kind::Monster)
	{
		AddParticleEffect(impact, c_actor_hit_particle);
		if (has_sound)
			PlayMapEventSound(impact, sound_id);
		// On an actor, visible rockets add their own impact effects only for kinds 2 and 4.
		if (!instant && (description.impact_kind == 2 || description.impact_kind == 4))
			AddRocketImpactEffects(impact, rocket.rocket_type_id);
	}
	else
	{
		AddRocketImpactEffects(impact, rocket.rocket_type_id);
		if (has_sound)
			PlayMapEventSound(impact, sound_id);
	}

	switch (hit.object_type)
	{
	case Kind::StaticWall:
		StartLinkedProcedures(MapData::IndexElement::Make(MapData::IndexElement::StaticWall, index), MapData::Link::Type::Shoot, now);
		break;
	case Kind::DynamicWall:
		StartLinkedProcedures(MapData::IndexElement::Make(MapData::IndexElement::DynamicWall, index), MapData::Link::Type::Shoot, now);
		break;
	case Kind::Model:
	{
		// A model with no description starts no links and takes no damage.
		const MapData::ModelDescription* model_description = GetModelDescription(static_models_[index].model_id);
		if (model_description == nullptr)
			break;
		StartLinkedProcedures(MapData::IndexElement::Make(MapData::IndexElement::StaticModel, index), MapData::Link::Type::Shoot, now);
		// Instant shots damage only models with a nonzero destruction code; visible rockets reach
		// models through Blast.
		if (instant && ModelDestructionCode(*model_description) != 0)
			DamageModel(index, damage, now);
		break;
	}
	case Kind::Monster:
		if (instant)
		{
			// The hit index is the actor id, and an id no longer in monsters_ is skipped.
			const auto actor = monsters_.find(uint16_t(index));
			const int32_t actor_damage = RandomDamage(damage, *random_);
			if (actor != monsters_.end() && actor_damage > 0)
				actor->second->Hit(actor_damage, rocket.normalized_direction.xy(), rocket.owner_id, *this, actor->first, now);
		}
		break;
	case Kind::FloorOrCeiling:
	case Kind::None:
		break;
	}
}

void Map::Blast(const Vec3& center, const float radius, const int32_t damage, const uint16_t owner_id, const Time now)
{
	for (const auto& [id, actor] : monsters_)
	{
		const Vec3& position = actor->Position();
		const Vec2 z_range = actor->GetZMinMax();
		const float distance = DistanceToCylinder(
			position.xy(), actor->GetCollisionRadius(), position.z + z_range.x, position.z + z_range.y, center);
		// Written as a negation so that a NaN distance is skipped too.
		if (!(distance <= radius))
			continue;
		const int32_t actor_damage = BlastDamage(distance, radius, damage);
		if (actor_damage > 0)
			actor->Hit(actor_damage, position.xy() - center.xy(), owner_id, *this, id, now);
	}

	for (uint32_t i = 0; i < static_models_.size(); ++i)
	{
		const StaticModel& model = static_models_[i];
		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		const Model* geometry = GetModel(model.model_id);
		// Picked models, models without a description or geometry, models without a positive
		// radius and models that cannot be destroyed are out of reach.
		if (model.picked || description == nullptr || geometry == nullptr || !(description->radius > 0.0f) ||
			ModelDestructionCode(*description) == 0)
			continue;
		const float distance = DistanceToCylinder(
			model.pos.xy(), description->radius, model.pos.z + geometry->z_min, model.pos.z + geometry->z_max, center);
		if (!(distance <= radius))
			continue;
		const int32_t model_damage = BlastDamage(distance, radius, damage);
		if (model_damage > 0)
			DamageModel(i, model_damage, now);
	}
}

void Map::DamageModel(const uint32_t model_index, const int32_t damage, const Time now)
{
	StaticModel& model = static_models_[model_index];
	// Saturating: health from a save may be anything.
	model.health = int32_t(std::max<int64_t>(int64_t(model.health) - damage, std::numeric_limits<int32_t>::min()));
	// Health 1 and above survives. Health 30 hit by 30 becomes 0, so the model is destroyed before
	// its destroy links start.
	if (model.health >= 1)
		return;
	DestroyModel(model_index);
	StartLinkedProcedures(MapData::IndexElement::Make(MapData::IndexElement::StaticModel, model_index), MapData::Link::Type::Destroy, now);
}

void Map::StartLinkedProcedures(const MapData::IndexElement element, const MapData::Link::Type type, const Time now)
{
	ForEachLinkAt(*map_data_, element, type, [&](const MapData::Link& link)
	{
		// The third argument tells StartProcedure whether a destroy link triggered it.
		StartProcedure(link.proc_id, now, type == MapData::Link::Type::Destroy);
	});
}

} // namespace Varkhold
