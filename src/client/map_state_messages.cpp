/*
 * Applies server messages to MapState. Each Process method tests the ids, indices and types it
 * carries against the game resources, the map data or the client's own tables, then updates,
 * creates or erases one record. Births into the capped tables go through HasRoom or HasRoomForId,
 * which refuse them once the table holds its cap and log only the first refusal per table. Deaths
 * erase by id, and an unknown id erases nothing.
 */
#include "client/map_state.h"

#include "common/log.h"
#include "net/message_encoding.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"

#include <cmath>

// Server messages are outside input: every id, index and type is tested
// against its table, and a message that names nothing changes nothing.
// The records are packed: their fields are copied, never bound by reference.

namespace Varkhold
{

bool MapState::HasRoom(const Table table, const size_t size, const size_t cap)
{
	if (size < cap)
		return true;
	// Once per table and map: a flood must not become a flood of log lines.
	const uint32_t bit = 1u << uint32_t(table);
	// The bit is never cleared, so each table logs at most once per MapState.
	if ((overflow_logged_ & bit) == 0)
	{
		overflow_logged_ |= bit;
		// Names follow the order of the Table enumerators and are indexed by the table's value.
		static constexpr const char* c_table_names[] = {"sprite effects", "gibs", "monster body parts", "light flashes",
			"fullscreen blend effects", "monsters", "rockets", "dynamic items", "light sources"};
		Log::Info("Too many ", c_table_names[uint32_t(table)], " from server, more than ", cap, "; extra ones are dropped");
	}
	return false;
}

void MapState::ProcessMonsterState(const Messages::MonsterState& message)
{
	const auto it = monsters_.find(uint16_t(message.monster_id));
	// Only a monster already born is updated; an unknown id or a type without a model changes
	// nothing.
	if (it == monsters_.end() || message.monster_type >= game_resources_->monsters_models.size())
		return;

	Monster& monster = it->second;
	monster.pos = MessagePositionToPosition(message.position);
	monster.angle = MessageAngleToAngle(message.angle);
	monster.monster_id = message.monster_type;
	monster.body_parts_mask = message.body_parts_mask;
	monster.is_fully_dead = (message.flags & Messages::MonsterState::c_flag_dead) != 0;
	monster.is_invisible = (message.flags & Messages::MonsterState::c_flag_invisible) != 0;
	// The colour is a bit field inside flags, shifted down and masked.
	monster.color = (message.flags >> Messages::MonsterState::c_color_shift) & Messages::MonsterState::c_color_mask;

	// Animation and frame fall back to 0 when the model lacks them; a valid animation with a bad
	// frame keeps the animation at frame 0.
	monster.animation = 0;
	monster.animation_frame = 0;
	const Model& model = game_resources_->monsters_models[message.monster_type];
	if (message.animation < model.animations.size())
	{
		monster.animation = message.animation;
		if (message.animation_frame < model.animations[message.animation].frames_count)
			monster.animation_frame = message.animation_frame;
	}
}

void MapState::ProcessMonsterBirth(const Messages::MonsterBirth& message)
{
	if (message.initial_state.monster_type >= game_resources_->monsters_models.size())
		return;
	// A birth for a known id updates that monster.
	if (!HasRoomForId(Table::Monsters, monsters_, uint16_t(message.monster_id), c_max_monsters))
		return;
	// try_emplace adds a default monster only for a new id, so that ProcessMonsterState, which
	// ignores unknown ids, finds it.
	monsters_.try_emplace(uint16_t(message.monster_id));
	Messages::MonsterState state = message.initial_state;
	state.monster_id = message.monster_id; // The head's id decides which monster is born.
	ProcessMonsterState(state);
}

void MapState::ProcessMonsterDeath(const Messages::MonsterDeath& message)
{
	monsters_.erase(uint16_t(message.monster_id));
}

void MapState::ProcessDynamicWallState(const Messages::DynamicWallState& message)
{
	if (message.wall_index >= dynamic_walls_.size() ||
		(map_data_ != nullptr && message.texture_id >= std::size(map_data_->walls_textures)))
		return;

	DynamicWall& wall = dynamic_walls_[message.wall_index];
	wall.vert_pos[0] = Message2PositionToPosition(message.vertex0);
	wall.vert_pos[1] = Message2PositionToPosition(message.vertex1);
	wall.z = MessageCoordToCoord(message.z);
	wall.texture_id = message.texture_id;
}

void MapState::ProcessStaticModelState(const Messages::StaticModelState& message)
{
	if (message.static_model_index >= static_models_.size())
		return;

	StaticModel& model = static_models_[message.static_model_index];
	model.angle = MessageAngleToAngle(message.angle);
	model.pos = MessagePositionToPosition(message.position);
	// model_id is stored as sent, 255 for none included; the frame is kept only when both the
	// model and the frame exist.
	model.model_id = message.model_id;
	model.visible = message.visible != 0;

	model.animation_frame = 0;
	if (message.model_id < map_data_->models.size() &&
		message.animation_frame < map_data_->models[message.model_id].frames_count)
		model.animation_frame = message.animation_frame;
}

void MapState::ProcessItemState(const Messages::ItemState& message)
{
	if (message.item_index >= items_.size())
		return;

	Item& item = items_[message.item_index];
	// Only height and pickup change; the item keeps the xy and angle from the map data.
	item.pos.z = MessageCoordToCoord(message.z);
	item.picked_up = message.picked_up != 0;
}

void MapState::ProcessRocketState(const Messages::RocketState& message)
{
	const auto it = rockets_.find(uint16_t(message.rocket_id));
	if (it == rockets_.end())
		return;

	Rocket& rocket = it->second;
	// Only moves and turns an existing rocket; start_time stays, so its animation keeps running
	// from birth.
	rocket.pos = MessagePositionToPosition(message.position);
	rocket.angle[0] = MessageAngleToAngle(message.azimuth);
	rocket.angle[1] = MessageAngleToAngle(message.elevation);
}

void MapState::ProcessRocketBirth(const Messages::RocketBirth& message)
{
	// The || tests the cap only for a valid type, so an invalid birth never reaches the overflow
	// log.
	if (message.rocket_type >= game_resources_->rockets_models.size() ||
		!HasRoomForId(Table::Rockets, rockets_, uint16_t(message.rocket_id), c_max_rockets))
		return;

	// HasRoomForId lets a known id through even at the cap; try_emplace then reports it as not
	// inserted.
	const auto [it, inserted] = rockets_.try_emplace(uint16_t(message.rocket_id));
	if (!inserted)
		return; // A birth for a known id leaves the rocket as it is.

	Rocket& rocket = it->second;
	rocket.rocket_id = message.rocket_type;
	rocket.start_time = current_time_;
	rocket.frame = 0;
	rocket.pos = MessagePositionToPosition(message.position);
	rocket.angle[0] = MessageAngleToAngle(message.azimuth);
	rocket.angle[1] = MessageAngleToAngle(message.elevation);
}

void MapState::ProcessRocketDeath(const Messages::RocketDeath& message)
{
	rockets_.erase(uint16_t(message.rocket_id));
}

void MapState::ProcessDynamicItemBirth(const Messages::DynamicItemBirth& message)
{
	if (message.item_type_id >= game_resources_->items_models.size() ||
		!HasRoomForId(Table::DynamicItems, dynamic_items_, uint16_t(message.item_id), c_max_dynamic_items))
		return;

	const auto [it, inserted] = dynamic_items_.try_emplace(uint16_t(message.item_id));
	// A repeated birth for a known id keeps the existing item and its birth_time.
	if (!inserted)
		return;

	DynamicItem& item = it->second;
	item.pos = MessagePositionToPosition(message.position);
	item.item_type_id = message.item_type_id;
	// birth_time drives the frame, mine blinking and backpack turning in TickDynamicItems.
	item.birth_time = current_time_;
	item.angle = 0.0f;
	item.frame = 0;
	item.blink = false;
}

void MapState::ProcessDynamicItemUpdate(const Messages::DynamicItemUpdate& message)
{
	const auto it = dynamic_items_.find(uint16_t(message.item_id));
	if (it != dynamic_items_.end())
		it->second.pos = MessagePositionToPosition(message.position);
}

void MapState::ProcessDynamicItemDeath(const Messages::DynamicItemDeath& message)
{
	dynamic_items_.erase(uint16_t(message.item_id));
}

void MapState::ProcessLightSourceBirth(const Messages::LightSourceBirth& message)
{
	// Light sources carry no type to test; only the cap limits them.
	if (!HasRoomForId(Table::LightSources, light_sources_, uint16_t(message.light_source_id), c_max_light_sources))
		return;
	const auto [it, inserted] = light_sources_.try_emplace(uint16_t(message.light_source_id));
	if (!inserted)
		return;

	LightSource& light = it->second;
	light.pos = Message2PositionToPosition(message.position);
	light.birth_time = current_time_;
	light.brightness = float(message.brightness);
	light.radius = MessageCoordToCoord(message.radius);
}

void MapState::ProcessLightSourceDeath(const Messages::LightSourceDeath& message)
{
	light_sources_.erase(uint16_t(message.light_source_id));
}

void MapState::ProcessModelLightSourceBirth(const Messages::ModelLightSourceBirth& message)
{
	// The index bound also bounds this table, so it needs no HasRoom; each model has at most one
	// light.
	if (message.static_model_index >= static_models_.size())
		return;

	const auto [it, inserted] = model_light_sources_.try_emplace(uint16_t(message.static_model_index));
	if (!inserted)
		return;

	ModelLightSource& light = it->second;
	light.pos = Message2PositionToPosition(message.position);
	light.brightness = float(message.brightness);
	light.radius = MessageCoordToCoord(message.radius);
	// The angle takes the model's angle on the next Tick.
	light.angle = 0.0f;
}

void MapState::ProcessModelLightSourceDeath(const Messages::ModelLightSourceDeath& message)
{
	model_light_sources_.erase(uint16_t(message.static_model_index));
}

void MapState::ProcessSpriteEffectBirth(const Messages::SpriteEffectBirth& message)
{
	if (!IsValidSpriteEffect(message.effect_id))
		return;
	// Server sprite effects start at rest; only gravity, when their description has it, moves
	// them.
	AddSpriteEffect(MessagePositionToPosition(message.position), Vec3(), message.effect_id);
}

void MapState::ProcessParticleEffectBirth(const Messages::ParticleEffectBirth& message)
{
	AddParticles(MessagePositionToPosition(message.position), message.effect);
}

void MapState::ProcessFullscreenBlendEffectBirth(const Messages::FullscreenBlendEffectBirth& message)
{
	// Blend effects have no id, so only the plain size cap applies.
	if (!HasRoom(Table::FullscreenBlendEffects, fullscreen_blend_effects_.size(), c_max_fullscreen_blend_effects))
		return;
	FullscreenBlendEffect effect;
	effect.birth_time = current_time_;
	effect.intensity = ByteToFraction(message.intensity);
	effect.color_index = message.color_index;
	fullscreen_blend_effects_.push_back(effect);
}

void MapState::ProcessMonsterPartBirth(const Messages::MonsterPartBirth& message)
{
	if (message.monster_type >= game_resources_->monsters_models.size())
		return;
	const Model& model = game_resources_->monsters_models[message.monster_type];
	// These tests let TickMonstersBodyParts index the model and submodel without testing them
	// again.
	if (message.part_id >= model.submodels.size() || model.submodels[message.part_id].frames_count == 0)
		return;
	if (!HasRoom(Table::MonstersBodyParts, monsters_body_parts_.size(), c_max_monsters_body_parts))
		return;

	MonsterBodyPart part;
	part.pos = MessagePositionToPosition(message.position);
	part.angle = MessageAngleToAngle(message.angle);
	part.monster_type = message.monster_type;
	part.part_id = message.part_id;
	part.birth_time = current_time_;
	part.animation = 0;
	part.animation_frame = 0;
	const float speed = random_generator_.RandValue(0.3f, 0.6f);
	// The part drifts along its angle at a random horizontal speed between 0.3 and 0.6, with y
	// taken from sin(-angle), and starts with no vertical speed.
	part.speed = Vec3(std::cos(part.angle) * speed, std::sin(-part.angle) * speed, 0.0f);
	monsters_body_parts_.push_back(part);
}

} // namespace Varkhold
