#include "server/map.h"

#include "common/log.h"
#include "common/save_stream.h"
#include "server/monster.h"

#include <cmath>

namespace Varkhold
{

namespace
{

// More objects than ids cannot come from a real game (ids are 16 bits).
constexpr uint32_t c_max_saved_objects = 65536;
// Any count: the count of a level's objects is checked against the level instead.
constexpr size_t c_any_count = size_t(-1);

} // namespace

// Reads a saved map, section by section, into a map under construction. A save is
// outside input: every count must fit the level, every value must be one a game
// can produce, and a short stream stops the restore. The server then refuses the
// save and keeps the game it has.
class MapRestorer
{
public:
	MapRestorer(Map& map, LoadStream& stream) : map_(map), stream_(stream) {}

	bool Restore()
	{
		uint32_t random_state = 0;
		stream_.ReadU32(random_state);
		map_.random_->SetInnerState(random_state);

		return Walls() && Procedures() && StaticModels() && Items() && Rockets() && Mines() && Backpacks() &&
			Actors() && LightSources() && Grids();
	}

private:
	bool Refuse(const char* what, const uint32_t value) const
	{
		Log::Info("Error, save does not fit the level: ", what, " ", value);
		return false;
	}

	// False when the save ended before this point.
	bool StillOk() const
	{
		if (stream_.IsOk())
			return true;
		Log::Info("Error, save is cut short");
		return false;
	}

	bool ReadCount(const char* what, const size_t level_count, uint32_t& out_count)
	{
		stream_.ReadU32(out_count);
		if (!StillOk())
			return false;
		if (level_count == c_any_count ? out_count > c_max_saved_objects : out_count != level_count)
			return Refuse(what, out_count);
		return true;
	}

	bool Walls();
	bool Procedures();
	bool StaticModels();
	bool Items();
	bool Rockets();
	bool Mines();
	bool Backpacks();
	bool Actors();
	bool LightSources();
	bool Grids();

	Map& map_;
	LoadStream& stream_;
};

namespace
{

void SaveWalls(SaveStream& stream, const std::vector<MapDynamicWall>& walls)
{
	stream.WriteU32(uint32_t(walls.size()));
	for (const MapDynamicWall& wall : walls)
	{
		for (const Vec2& v : wall.vert_pos)
			stream.WriteVec2(v);
		for (const Vec2& v : wall.vert_velocity)
			stream.WriteVec2(v);
		stream.WriteFloat(wall.z);
		stream.WriteU8(wall.texture_id);
		stream.WriteBool(wall.mortal);
	}
}

void SaveProcedures(SaveStream& stream, const std::vector<MapProcedureState>& procedures)
{
	stream.WriteU32(uint32_t(procedures.size()));
	for (const MapProcedureState& procedure : procedures)
	{
		stream.WriteBool(procedure.locked);
		stream.WriteBool(procedure.first_message_shown);
		stream.WriteU32(uint32_t(procedure.movement_state));
		stream.WriteFloat(procedure.movement_stage);
		stream.WriteTime(procedure.last_state_change_time);
	}
}

void SaveStaticModels(SaveStream& stream, const std::vector<MapStaticModel>& models)
{
	stream.WriteU32(uint32_t(models.size()));
	for (const MapStaticModel& model : models)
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
}

void SaveItems(SaveStream& stream, const std::vector<MapItem>& items)
{
	stream.WriteU32(uint32_t(items.size()));
	for (const MapItem& item : items)
	{
		stream.WriteVec3(item.pos);
		stream.WriteU8(item.item_id);
		stream.WriteBool(item.picked_up);
		stream.WriteBool(item.enabled);
	}
}

void SaveRockets(SaveStream& stream, const std::vector<MapRocket>& rockets)
{
	stream.WriteU32(uint32_t(rockets.size()));
	for (const MapRocket& rocket : rockets)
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
}

void SaveMines(SaveStream& stream, const std::vector<MapMine>& mines)
{
	stream.WriteU32(uint32_t(mines.size()));
	for (const MapMine& mine : mines)
	{
		stream.WriteTime(mine.planting_time);
		stream.WriteVec3(mine.pos);
		stream.WriteU16(mine.id);
		stream.WriteU16(mine.owner_id);
		stream.WriteBool(mine.turned_on);
	}
}

// Backpacks keep each weapon as "owned" then its ammunition.
void SaveBackpacks(SaveStream& stream, const std::map<uint16_t, std::unique_ptr<MapBackpack>>& backpacks)
{
	stream.WriteU32(uint32_t(backpacks.size()));
	for (const auto& [id, backpack] : backpacks)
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
}

void SaveActors(SaveStream& stream, const Map::MonstersTable& actors)
{
	stream.WriteU32(uint32_t(actors.size()));
	for (const auto& [id, actor] : actors)
	{
		stream.WriteU16(id);
		stream.WriteU8(actor->MonsterId());
		actor->Save(stream);
	}
}

void SaveLightSources(SaveStream& stream, const std::map<uint16_t, MapLightSource>& lights)
{
	stream.WriteU32(uint32_t(lights.size()));
	for (const auto& [id, light] : lights)
	{
		stream.WriteU16(id);
		stream.WriteTime(light.birth_time);
		stream.WriteFloat(light.pos.x);
		stream.WriteFloat(light.pos.y);
		stream.WriteFloat(light.radius);
		stream.WriteFloat(light.brightness);
		stream.WriteU16(light.turn_on_time_ms);
	}
}

template <typename WindGrid, typename DamageGrid>
void SaveGrids(SaveStream& stream, const WindGrid& wind, const DamageGrid& damage)
{
	for (const auto& cell : wind)
	{
		stream.WriteI8(cell.x);
		stream.WriteI8(cell.y);
	}
	for (const auto& cell : damage)
	{
		stream.WriteU8(cell.damage);
		stream.WriteU8(cell.z_bottom);
		stream.WriteU8(cell.z_top);
	}
}

} // namespace

void Map::Save(SaveStream& stream) const
{
	stream.WriteU32(random_->GetInnerState());
	SaveWalls(stream, dynamic_walls_);
	SaveProcedures(stream, procedures_);
	stream.WriteBool(map_end_requested_);
	SaveStaticModels(stream, static_models_);
	SaveItems(stream, items_);
	SaveRockets(stream, rockets_);
	SaveMines(stream, mines_);
	SaveBackpacks(stream, backpacks_);
	stream.WriteU16(next_object_id_);
	SaveActors(stream, monsters_);
	stream.WriteU16(next_monster_id_);
	SaveLightSources(stream, light_sources_);
	SaveGrids(stream, wind_field_, death_field_);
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
	restored_ok_ = MapRestorer(*this, stream).Restore();
}

bool MapRestorer::Walls()
{
	uint32_t count = 0;
	if (!ReadCount("dynamic walls count", map_.map_data_->dynamic_walls.size(), count))
		return false;
	map_.dynamic_walls_.resize(count);
	for (Map::DynamicWall& wall : map_.dynamic_walls_)
	{
		wall.transformation.MakeIdentity();
		for (Vec2& v : wall.vert_pos)
			stream_.ReadVec2(v);
		for (Vec2& v : wall.vert_velocity)
			stream_.ReadVec2(v);
		stream_.ReadFloat(wall.z);
		stream_.ReadU8(wall.texture_id);
		stream_.ReadBool(wall.mortal);
		if (!IsFinite(wall.vert_pos[0]) || !IsFinite(wall.vert_pos[1]) || !IsFinite(wall.vert_velocity[0]) ||
			!IsFinite(wall.vert_velocity[1]) || !std::isfinite(wall.z))
			return Refuse("dynamic wall position", 0);
		if (wall.texture_id >= MapData::c_max_walls_textures)
			return Refuse("wall texture", wall.texture_id);
	}
	return StillOk();
}

bool MapRestorer::Procedures()
{
	uint32_t count = 0;
	if (!ReadCount("procedures count", map_.map_data_->procedures.size(), count))
		return false;
	map_.procedures_.resize(count);
	for (Map::ProcedureState& procedure : map_.procedures_)
	{
		stream_.ReadBool(procedure.locked);
		stream_.ReadBool(procedure.first_message_shown);
		uint32_t state = 0;
		stream_.ReadU32(state);
		stream_.ReadFloat(procedure.movement_stage);
		stream_.ReadTime(procedure.last_state_change_time);
		if (state > uint32_t(ProcedureMovementState::Backward))
			return Refuse("procedure state", state);
		procedure.movement_state = ProcedureMovementState(state);
		if (!std::isfinite(procedure.movement_stage))
			return Refuse("procedure stage", 0);
	}
	stream_.ReadBool(map_.map_end_requested_);
	return StillOk();
}

bool MapRestorer::StaticModels()
{
	uint32_t count = 0;
	if (!ReadCount("static models count", map_.map_data_->static_models.size(), count))
		return false;
	map_.static_models_.resize(count);
	for (Map::StaticModel& model : map_.static_models_)
	{
		model.transformation.MakeIdentity();
		stream_.ReadVec3(model.pos);
		stream_.ReadVec2(model.velocity);
		stream_.ReadFloat(model.base_z);
		stream_.ReadFloat(model.angle);
		stream_.ReadU8(model.model_id);
		stream_.ReadI32(model.health);
		uint32_t state = 0, stop_frame = 0, frame = 0;
		stream_.ReadU32(state);
		stream_.ReadTime(model.animation_start_time);
		stream_.ReadU32(stop_frame);
		stream_.ReadU32(frame);
		model.animation_stop_frame = int32_t(stop_frame);
		model.current_animation_frame = int32_t(frame);
		stream_.ReadBool(model.picked);
		stream_.ReadBool(model.mortal);
		bool switch_state = false;
		stream_.ReadBool(switch_state);
		model.link_switch_state = switch_state ? 1 : 0;
		bool has_light = false;
		stream_.ReadBool(has_light);
		if (has_light)
		{
			model.light = std::make_unique<Map::ModelLight>();
			stream_.ReadTime(model.light->start_time);
			stream_.ReadTime(model.light->end_time);
			stream_.ReadFloat(model.light->radius);
			stream_.ReadFloat(model.light->brightness);
			if (!std::isfinite(model.light->radius) || !std::isfinite(model.light->brightness))
				return Refuse("model light", 0);
		}
		if (state > uint32_t(StaticModelAnimationState::Stopped))
			return Refuse("model animation state", state);
		model.animation_state = StaticModelAnimationState(state);
		if (!IsFinite(model.pos) || !IsFinite(model.velocity) || !std::isfinite(model.base_z) || !std::isfinite(model.angle))
			return Refuse("model position", 0);
	}
	return StillOk();
}

bool MapRestorer::Items()
{
	uint32_t count = 0;
	if (!ReadCount("items count", map_.map_data_->items.size(), count))
		return false;
	map_.items_.resize(count);
	for (Map::Item& item : map_.items_)
	{
		stream_.ReadVec3(item.pos);
		stream_.ReadU8(item.item_id);
		stream_.ReadBool(item.picked_up);
		stream_.ReadBool(item.enabled);
		if (!IsFinite(item.pos))
			return Refuse("item position", 0);
	}
	return StillOk();
}

bool MapRestorer::Rockets()
{
	uint32_t count = 0;
	if (!ReadCount("rockets count", c_any_count, count))
		return false;
	// One record at a time: a count larger than the data ends at the data's end.
	for (uint32_t i = 0; i < count && StillOk(); ++i)
	{
		Map::Rocket rocket;
		stream_.ReadTime(rocket.start_time);
		stream_.ReadVec3(rocket.start_point);
		stream_.ReadVec3(rocket.normalized_direction);
		stream_.ReadU16(rocket.rocket_id);
		stream_.ReadU16(rocket.owner_id);
		stream_.ReadU8(rocket.rocket_type_id);
		stream_.ReadVec3(rocket.previous_position);
		stream_.ReadFloat(rocket.track_length);
		stream_.ReadVec3(rocket.speed);
		if (rocket.rocket_type_id >= map_.resources_->rockets_description.size())
			return Refuse("rocket type", rocket.rocket_type_id);
		if (!IsFinite(rocket.start_point) || !IsFinite(rocket.normalized_direction) ||
			!IsFinite(rocket.previous_position) || !std::isfinite(rocket.track_length) || !IsFinite(rocket.speed))
			return Refuse("rocket position", rocket.rocket_id);
		map_.rockets_.push_back(rocket);
	}
	return StillOk();
}

bool MapRestorer::Mines()
{
	uint32_t count = 0;
	if (!ReadCount("mines count", c_any_count, count))
		return false;
	for (uint32_t i = 0; i < count && StillOk(); ++i)
	{
		Map::Mine mine;
		stream_.ReadTime(mine.planting_time);
		stream_.ReadVec3(mine.pos);
		stream_.ReadU16(mine.id);
		stream_.ReadU16(mine.owner_id);
		stream_.ReadBool(mine.turned_on);
		if (!IsFinite(mine.pos))
			return Refuse("mine position", mine.id);
		map_.mines_.push_back(mine);
	}
	return StillOk();
}

bool MapRestorer::Backpacks()
{
	uint32_t count = 0;
	if (!ReadCount("backpacks count", c_any_count, count))
		return false;
	for (uint32_t i = 0; i < count && StillOk(); ++i)
	{
		uint16_t id = 0;
		stream_.ReadU16(id);
		auto backpack = std::make_unique<Map::Backpack>();
		stream_.ReadVec3(backpack->pos);
		stream_.ReadFloat(backpack->vertical_speed);
		stream_.ReadFloat(backpack->min_z);
		for (uint32_t w = 0; w < 8; ++w)
		{
			bool owned = false;
			stream_.ReadBool(owned);
			backpack->weapons[w] = owned ? 1 : 0;
			stream_.ReadU8(backpack->ammo[w]);
		}
		bool keys[3] = {};
		for (bool& key : keys)
			stream_.ReadBool(key);
		backpack->red_key = keys[0] ? 1 : 0;
		backpack->green_key = keys[1] ? 1 : 0;
		backpack->blue_key = keys[2] ? 1 : 0;
		stream_.ReadU8(backpack->armor);
		if (!IsFinite(backpack->pos) || !std::isfinite(backpack->vertical_speed) || !std::isfinite(backpack->min_z))
			return Refuse("backpack position", id);
		map_.backpacks_[id] = std::move(backpack);
	}
	stream_.ReadU16(map_.next_object_id_);
	return StillOk();
}

bool MapRestorer::Actors()
{
	uint32_t count = 0;
	if (!ReadCount("actors count", c_any_count, count))
		return false;
	const GameResourcesConstPtr& resources = map_.resources_;
	std::vector<std::shared_ptr<Monster>> monsters;
	for (uint32_t i = 0; i < count && StillOk(); ++i)
	{
		uint16_t id = 0;
		uint8_t monster_id = 0;
		stream_.ReadU16(id);
		stream_.ReadU8(monster_id);
		if (monster_id >= resources->monsters_description.size() || monster_id >= resources->monsters_models.size())
			return Refuse("monster type", monster_id);
		MonsterBasePtr actor;
		if (monster_id == 0)
		{
			auto player = std::make_shared<Player>(resources, stream_);
			player->SetRandomGenerator(map_.random_);
			map_.players_[id] = player;
			actor = player;
		}
		else
		{
			auto monster = std::make_shared<Monster>(monster_id, resources, map_.random_, stream_);
			monsters.push_back(monster);
			actor = monster;
		}
		if (stream_.IsOk() && !actor->IsRestoredOk())
			return Refuse("actor", id);
		map_.monsters_[id] = actor;
	}
	stream_.ReadU16(map_.next_monster_id_);

	// Targets are saved by id: find them again now that every actor is back.
	for (const std::shared_ptr<Monster>& monster : monsters)
	{
		const auto it = map_.monsters_.find(monster->GetTargetId());
		monster->RelinkTarget(monster->GetTargetId() != 0 && it != map_.monsters_.end() ? it->second : nullptr);
	}
	return StillOk();
}

bool MapRestorer::LightSources()
{
	uint32_t count = 0;
	if (!ReadCount("light sources count", c_any_count, count))
		return false;
	for (uint32_t i = 0; i < count && StillOk(); ++i)
	{
		uint16_t id = 0;
		stream_.ReadU16(id);
		Map::LightSource light;
		stream_.ReadTime(light.birth_time);
		stream_.ReadFloat(light.pos.x);
		stream_.ReadFloat(light.pos.y);
		stream_.ReadFloat(light.radius);
		stream_.ReadFloat(light.brightness);
		stream_.ReadU16(light.turn_on_time_ms);
		if (!IsFinite(light.pos) || !std::isfinite(light.radius) || !std::isfinite(light.brightness))
			return Refuse("light source", id);
		map_.light_sources_[id] = light;
	}
	return StillOk();
}

bool MapRestorer::Grids()
{
	for (Map::WindCell& cell : map_.wind_field_)
	{
		stream_.ReadI8(cell.x);
		stream_.ReadI8(cell.y);
	}
	for (Map::DamageCell& cell : map_.death_field_)
	{
		stream_.ReadU8(cell.damage);
		stream_.ReadU8(cell.z_bottom);
		stream_.ReadU8(cell.z_top);
	}
	return StillOk();
}

} // namespace Varkhold
