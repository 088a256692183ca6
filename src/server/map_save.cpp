#include "server/map.h"

#include "common/log.h"
#include "common/save_stream.h"
#include "server/monster.h"

namespace Varkhold
{

namespace
{

// Larger counts than these cannot come from a real game (ids are 16 bits).
constexpr uint32_t c_max_saved_objects = 65536;


} // namespace

void Map::Save(SaveStream& stream) const
{
	stream.WriteU32(random_->GetInnerState());

	stream.WriteU32(uint32_t(dynamic_walls_.size()));
	for (const DynamicWall& wall : dynamic_walls_)
	{
		for (const Vec2& v : wall.vert_pos)
			stream.WriteVec2(v);
		for (const Vec2& v : wall.vert_velocity)
			stream.WriteVec2(v);
		stream.WriteFloat(wall.z);
		stream.WriteU8(wall.texture_id);
		stream.WriteBool(wall.mortal);
	}

	stream.WriteU32(uint32_t(procedures_.size()));
	for (const ProcedureState& procedure : procedures_)
	{
		stream.WriteBool(procedure.locked);
		stream.WriteBool(procedure.first_message_shown);
		stream.WriteU32(uint32_t(procedure.movement_state));
		stream.WriteFloat(procedure.movement_stage);
		stream.WriteTime(procedure.last_state_change_time);
	}

	stream.WriteBool(map_end_requested_);

	stream.WriteU32(uint32_t(static_models_.size()));
	for (const StaticModel& model : static_models_)
	{
		stream.WriteVec3(model.pos);
		stream.WriteVec2(model.velocity);
		stream.WriteFloat(model.base_z);
		stream.WriteFloat(model.angle);
		stream.WriteU8(model.model_id);
		stream.WriteI32(model.health);
		stream.WriteU32(uint32_t(model.animation_state));
		stream.WriteTime(model.animation_start_time);
		stream.WriteU32(uint32_t(model.animation_stop_frame));
		stream.WriteU32(uint32_t(model.current_animation_frame));
		stream.WriteBool(model.picked);
		stream.WriteBool(model.mortal);
		stream.WriteBool(model.link_switch_state != 0);
		stream.WriteBool(model.light != nullptr);
		if (model.light != nullptr)
		{
			stream.WriteTime(model.light->start_time);
			stream.WriteTime(model.light->end_time);
			stream.WriteFloat(model.light->radius);
			stream.WriteFloat(model.light->brightness);
		}
	}

	stream.WriteU32(uint32_t(items_.size()));
	for (const Item& item : items_)
	{
		stream.WriteVec3(item.pos);
		stream.WriteU8(item.item_id);
		stream.WriteBool(item.picked_up);
		stream.WriteBool(item.enabled);
	}

	stream.WriteU32(uint32_t(rockets_.size()));
	for (const Rocket& rocket : rockets_)
	{
		stream.WriteTime(rocket.start_time);
		stream.WriteVec3(rocket.start_point);
		stream.WriteVec3(rocket.normalized_direction);
		stream.WriteU16(rocket.rocket_id);
		stream.WriteU16(rocket.owner_id);
		stream.WriteU8(rocket.rocket_type_id);
		stream.WriteVec3(rocket.previous_position);
		stream.WriteFloat(rocket.track_length);
		stream.WriteVec3(rocket.speed);
	}

	stream.WriteU32(uint32_t(mines_.size()));
	for (const Mine& mine : mines_)
	{
		stream.WriteTime(mine.planting_time);
		stream.WriteVec3(mine.pos);
		stream.WriteU16(mine.id);
		stream.WriteU16(mine.owner_id);
		stream.WriteBool(mine.turned_on);
	}

	stream.WriteU32(uint32_t(backpacks_.size()));
	for (const auto& [id, backpack] : backpacks_)
	{
		stream.WriteU16(id);
		stream.WriteVec3(backpack->pos);
		stream.WriteFloat(backpack->vertical_speed);
		stream.WriteFloat(backpack->min_z);
		for (uint32_t i = 0; i < 8; ++i)
		{
			stream.WriteBool(backpack->weapons[i] != 0);
			stream.WriteU8(backpack->ammo[i]);
		}
		stream.WriteBool(backpack->red_key != 0);
		stream.WriteBool(backpack->green_key != 0);
		stream.WriteBool(backpack->blue_key != 0);
		stream.WriteU8(backpack->armor);
	}

	stream.WriteU16(next_object_id_);

	stream.WriteU32(uint32_t(monsters_.size()));
	for (const auto& [id, monster] : monsters_)
	{
		stream.WriteU16(id);
		stream.WriteU8(monster->MonsterId());
		monster->Save(stream);
	}
	stream.WriteU16(next_monster_id_);

	stream.WriteU32(uint32_t(light_sources_.size()));
	for (const auto& [id, light] : light_sources_)
	{
		stream.WriteU16(id);
		stream.WriteTime(light.birth_time);
		stream.WriteFloat(light.pos.x);
		stream.WriteFloat(light.pos.y);
		stream.WriteFloat(light.radius);
		stream.WriteFloat(light.brightness);
		stream.WriteU16(light.turn_on_time_ms);
	}

	for (const WindCell& cell : wind_field_)
	{
		stream.WriteI8(cell.x);
		stream.WriteI8(cell.y);
	}
	for (const DamageCell& cell : death_field_)
	{
		stream.WriteU8(cell.damage);
		stream.WriteU8(cell.z_bottom);
		stream.WriteU8(cell.z_top);
	}
}

Map::Map(
	const uint32_t difficulty, const GameMode game_mode, MapDataConstPtr map_data, GameResourcesConstPtr resources,
	LoadStream& stream, MapEndCallback map_end_callback)
	: difficulty_(difficulty)
	, game_mode_(game_mode)
	, map_data_(std::move(map_data))
	, resources_(std::move(resources))
	, map_end_callback_(std::move(map_end_callback))
	, random_(std::make_shared<LongRand>(0))
	, collision_index_(*map_data_)
{
	// A save is outside input: every count must fit the level, and a short or
	// broken stream stops the restore (the server then refuses the save).
	const auto read_count = [&](size_t expected, uint32_t& out) -> bool
	{
		stream.ReadU32(out);
		if (!stream.IsOk() || (expected != size_t(-1) && out != expected) || out > c_max_saved_objects)
		{
			restored_ok_ = false;
			return false;
		}
		return true;
	};

	uint32_t random_state = 0;
	stream.ReadU32(random_state);
	random_->SetInnerState(random_state);

	uint32_t count = 0;
	if (!read_count(map_data_->dynamic_walls.size(), count))
		return;
	dynamic_walls_.resize(count);
	for (DynamicWall& wall : dynamic_walls_)
	{
		wall.transformation.MakeIdentity();
		for (Vec2& v : wall.vert_pos)
			stream.ReadVec2(v);
		for (Vec2& v : wall.vert_velocity)
			stream.ReadVec2(v);
		stream.ReadFloat(wall.z);
		stream.ReadU8(wall.texture_id);
		stream.ReadBool(wall.mortal);
	}

	if (!read_count(map_data_->procedures.size(), count))
		return;
	procedures_.resize(count);
	for (ProcedureState& procedure : procedures_)
	{
		stream.ReadBool(procedure.locked);
		stream.ReadBool(procedure.first_message_shown);
		uint32_t state = 0;
		stream.ReadU32(state);
		procedure.movement_state =
			state <= uint32_t(ProcedureMovementState::Backward) ? ProcedureMovementState(state) : ProcedureMovementState::Idle;
		stream.ReadFloat(procedure.movement_stage);
		stream.ReadTime(procedure.last_state_change_time);
	}

	stream.ReadBool(map_end_requested_);

	if (!read_count(map_data_->static_models.size(), count))
		return;
	static_models_.resize(count);
	for (StaticModel& model : static_models_)
	{
		model.transformation.MakeIdentity();
		stream.ReadVec3(model.pos);
		stream.ReadVec2(model.velocity);
		stream.ReadFloat(model.base_z);
		stream.ReadFloat(model.angle);
		stream.ReadU8(model.model_id);
		stream.ReadI32(model.health);
		uint32_t state = 0;
		stream.ReadU32(state);
		model.animation_state =
			state <= uint32_t(StaticModelAnimationState::Stopped) ? StaticModelAnimationState(state) : StaticModelAnimationState::Stopped;
		stream.ReadTime(model.animation_start_time);
		uint32_t frame = 0;
		stream.ReadU32(frame);
		model.animation_stop_frame = int32_t(frame);
		stream.ReadU32(frame);
		model.current_animation_frame = int32_t(frame);
		stream.ReadBool(model.picked);
		stream.ReadBool(model.mortal);
		bool switch_state = false;
		stream.ReadBool(switch_state);
		model.link_switch_state = switch_state ? 1 : 0;
		bool has_light = false;
		stream.ReadBool(has_light);
		if (has_light)
		{
			model.light = std::make_unique<ModelLight>();
			stream.ReadTime(model.light->start_time);
			stream.ReadTime(model.light->end_time);
			stream.ReadFloat(model.light->radius);
			stream.ReadFloat(model.light->brightness);
		}
	}

	if (!read_count(map_data_->items.size(), count))
		return;
	items_.resize(count);
	for (Item& item : items_)
	{
		stream.ReadVec3(item.pos);
		stream.ReadU8(item.item_id);
		stream.ReadBool(item.picked_up);
		stream.ReadBool(item.enabled);
	}

	if (!read_count(size_t(-1), count))
		return;
	rockets_.resize(count);
	for (Rocket& rocket : rockets_)
	{
		stream.ReadTime(rocket.start_time);
		stream.ReadVec3(rocket.start_point);
		stream.ReadVec3(rocket.normalized_direction);
		stream.ReadU16(rocket.rocket_id);
		stream.ReadU16(rocket.owner_id);
		stream.ReadU8(rocket.rocket_type_id);
		stream.ReadVec3(rocket.previous_position);
		stream.ReadFloat(rocket.track_length);
		stream.ReadVec3(rocket.speed);
	}

	if (!read_count(size_t(-1), count))
		return;
	mines_.resize(count);
	for (Mine& mine : mines_)
	{
		stream.ReadTime(mine.planting_time);
		stream.ReadVec3(mine.pos);
		stream.ReadU16(mine.id);
		stream.ReadU16(mine.owner_id);
		stream.ReadBool(mine.turned_on);
	}

	if (!read_count(size_t(-1), count))
		return;
	for (uint32_t i = 0; i < count && stream.IsOk(); ++i)
	{
		uint16_t id = 0;
		stream.ReadU16(id);
		auto backpack = std::make_unique<Backpack>();
		stream.ReadVec3(backpack->pos);
		stream.ReadFloat(backpack->vertical_speed);
		stream.ReadFloat(backpack->min_z);
		for (uint32_t w = 0; w < 8; ++w)
		{
			bool owned = false;
			stream.ReadBool(owned);
			backpack->weapons[w] = owned ? 1 : 0;
			stream.ReadU8(backpack->ammo[w]);
		}
		bool key = false;
		stream.ReadBool(key);
		backpack->red_key = key ? 1 : 0;
		stream.ReadBool(key);
		backpack->green_key = key ? 1 : 0;
		stream.ReadBool(key);
		backpack->blue_key = key ? 1 : 0;
		stream.ReadU8(backpack->armor);
		backpacks_[id] = std::move(backpack);
	}

	stream.ReadU16(next_object_id_);

	if (!read_count(size_t(-1), count))
		return;
	for (uint32_t i = 0; i < count && stream.IsOk(); ++i)
	{
		uint16_t id = 0;
		uint8_t monster_id = 0;
		stream.ReadU16(id);
		stream.ReadU8(monster_id);
		if (monster_id >= resources_->monsters_description.size())
		{
			Log::Info("Error, unknown monster type ", int(monster_id), " in save");
			restored_ok_ = false;
			return;
		}
		if (monster_id == 0)
		{
			auto player = std::make_shared<Player>(resources_, stream);
			player->SetRandomGenerator(random_);
			players_[id] = player;
			monsters_[id] = player;
		}
		else
			monsters_[id] = std::make_shared<Monster>(monster_id, resources_, random_, stream);
	}
	stream.ReadU16(next_monster_id_);

	if (!read_count(size_t(-1), count))
		return;
	for (uint32_t i = 0; i < count && stream.IsOk(); ++i)
	{
		uint16_t id = 0;
		stream.ReadU16(id);
		LightSource light;
		stream.ReadTime(light.birth_time);
		stream.ReadFloat(light.pos.x);
		stream.ReadFloat(light.pos.y);
		stream.ReadFloat(light.radius);
		stream.ReadFloat(light.brightness);
		stream.ReadU16(light.turn_on_time_ms);
		light_sources_[id] = light;
	}

	for (WindCell& cell : wind_field_)
	{
		stream.ReadI8(cell.x);
		stream.ReadI8(cell.y);
	}
	for (DamageCell& cell : death_field_)
	{
		stream.ReadU8(cell.damage);
		stream.ReadU8(cell.z_bottom);
		stream.ReadU8(cell.z_top);
	}
	restored_ok_ = stream.IsOk();
}

} // namespace Varkhold
