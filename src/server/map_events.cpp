/*
 * Records what happened during a tick as messages in per-kind queues and registers backpacks,
 * mines and rockets as they are created. Each method fills one Messages struct, converts positions
 * and angles to their message form, and appends it to a queue in events_. The queues fill up until
 * the next ClearUpdateEvents. Object births take an id from NextObjectId first, so the birth
 * message and the stored object carry the same id, and later death messages can match them.
 */
#include "server/map.h"

#include "common/math_utils.h"
#include "net/message_encoding.h"

namespace Varkhold
{

namespace
{

// Item type ids sent in DynamicItemBirth, which let a receiver tell a backpack from a mine.
constexpr uint8_t c_backpack_item_type = 0;
constexpr uint8_t c_mine_item_type = 30;
// Radius passed to GetFloorLevel when a backpack or mine is put on the floor.
constexpr float c_dynamic_item_floor_radius = 0.2f;
// Upward speed of a new backpack; TickBackpacks lowers it by gravity each tick and stops the fall
// at min_z, so the backpack jumps and then settles.
constexpr float c_backpack_jump_speed = 1.96f;

} // namespace

// Every queue must be listed here; a queue left out would carry its messages into the next tick.
void Map::EventQueues::Clear()
{
	monster_birth.clear();
	monster_death.clear();
	rocket_birth.clear();
	rocket_death.clear();
	dynamic_item_birth.clear();
	dynamic_item_death.clear();
	light_source_birth.clear();
	light_source_death.clear();
	model_light_source_birth.clear();
	model_light_source_death.clear();
	particle_effect_birth.clear();
	fullscreen_blend_effect_birth.clear();
	monster_part_birth.clear();
	map_event_sound.clear();
	monster_linked_sound.clear();
	monster_sound.clear();
}

// Drops everything recorded since the previous call, so the queued events must be read before this
// runs.
void Map::ClearUpdateEvents()
{
	events_.Clear();
	sprite_effects_.clear();
}

void Map::PlayMonsterSound(const uint16_t monster_id, const uint8_t monster_sound_id)
{
	Messages::MonsterSound message;
	message.monster_id = monster_id;
	message.monster_sound_id = monster_sound_id;
	events_.monster_sound.push_back(message);
}

void Map::PlayMonsterLinkedSound(const uint16_t monster_id, const uint8_t sound_id)
{
	Messages::MonsterLinkedSound message;
	message.monster_id = monster_id;
	message.sound_id = sound_id;
	events_.monster_linked_sound.push_back(message);
}

void Map::SpawnMonsterBodyPart(const uint8_t monster_type, const uint8_t part_id, const Vec3& position, const float angle)
{
	Messages::MonsterPartBirth message;
	message.position = PositionToMessagePosition(position);
	message.angle = AngleToMessageAngle(angle);
	message.monster_type = monster_type;
	message.part_id = part_id;
	events_.monster_part_birth.push_back(message);
}

void Map::AddParticleEffect(const Vec3& position, const uint8_t kind)
{
	Messages::ParticleEffectBirth message;
	message.position = PositionToMessagePosition(position);
	message.effect = kind;
	events_.particle_effect_birth.push_back(message);
}

void Map::PlayMapEventSound(const Vec3& position, const uint8_t sound_id)
{
	Messages::MapEventSound message;
	message.position = PositionToMessagePosition(position);
	message.sound_id = sound_id;
	events_.map_event_sound.push_back(message);
}

// Takes ownership of the backpack. The new id becomes both the key in backpacks_ and the item_id
// of the birth message, and ProcessPlayerPickups later sends that key in the matching
// DynamicItemDeath.
void Map::AddBackpack(std::unique_ptr<Backpack> backpack)
{
	const uint16_t id = NextObjectId();
	backpack->min_z = GetFloorLevel(backpack->pos.xy(), c_dynamic_item_floor_radius);
	backpack->vertical_speed = c_backpack_jump_speed;

	Messages::DynamicItemBirth message;
	message.item_id = id;
	message.position = PositionToMessagePosition(backpack->pos);
	message.item_type_id = c_backpack_item_type;
	events_.dynamic_item_birth.push_back(message);
	// The move comes last because the backpack pointer is still read above and is empty once
	// moved.
	backpacks_[id] = std::move(backpack);
}

void Map::PlantMine(const uint16_t owner_id, const Vec3& position, const Time now)
{
	Mine mine;
	mine.planting_time = now;
	// The given z is discarded; the mine always lies on the floor under its xy position.
	mine.pos = Vec3(position.xy(), GetFloorLevel(position.xy(), c_dynamic_item_floor_radius));
	mine.id = NextObjectId();
	mine.owner_id = owner_id;

	Messages::DynamicItemBirth message;
	message.item_id = mine.id;
	message.position = PositionToMessagePosition(mine.pos);
	message.item_type_id = c_mine_item_type;
	events_.dynamic_item_birth.push_back(message);
	mines_.push_back(mine);
}

void Map::Shoot(
	const uint16_t owner_id, const int32_t rocket_id, const Vec3& from, const Vec3& normalized_direction, const Time now)
{
	// Rocket types travel in one byte.
	if (rocket_id < 0 || rocket_id > 255 || uint32_t(rocket_id) >= resources_->rockets_description.size())
		return;
	const RocketDescription& description = resources_->rockets_description[rocket_id];

	Rocket rocket;
	rocket.start_time = now;
	rocket.start_point = rocket.previous_position = from;
	rocket.normalized_direction = normalized_direction;
	rocket.rocket_id = NextObjectId();
	rocket.owner_id = owner_id;
	rocket.rocket_type_id = uint8_t(rocket_id);
	// Speed is set only when the description asks for velocity along the direction: 20 units for
	// fast rockets, otherwise 10. For example, a fast rocket with direction (0, 1, 0) gets (0, 20,
	// 0); every other rocket keeps the default speed.
	if (description.velocity_along_direction)
		rocket.speed = normalized_direction * (description.fast ? 20.0f : 10.0f);

	// Instant shots (no model) are never shown.
	if (description.model_file_name[0] != '\0')
	{
		Messages::RocketBirth message;
		message.rocket_id = rocket.rocket_id;
		message.position = PositionToMessagePosition(from);
		float angles[2];
		// angles[0] receives the azimuth and angles[1] the elevation.
		VecToAngles(normalized_direction, angles);
		message.azimuth = AngleToMessageAngle(angles[0]);
		message.elevation = AngleToMessageAngle(angles[1]);
		message.rocket_type = uint8_t(rocket_id);
		events_.rocket_birth.push_back(message);
	}
	// The rocket is stored even when no birth message was queued.
	rockets_.push_back(rocket);
}

} // namespace Varkhold
