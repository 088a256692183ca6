/*
 * Rebuilds a server map from a save stream. The Map constructor hands the stream to MapRestorer,
 * whose Restore reads the random generator state and then each section in a fixed order, which
 * must match the order the save was written in. Each section reads a count and checks it against
 * the level or a cap, then reads records field by field and passes each to a per-kind fault
 * function. The first failure logs one line and stops the whole restore by short-circuit
 * evaluation. Rockets, mines and backpacks share one table of taken ids, and monsters are relinked
 * to their targets only after every actor is read.
 */
#include "server/map.h"

#include "common/log.h"
#include "common/save_stream.h"
#include "server/monster.h"
#include "server/restore_checks.h"

#include <cmath>
#include <vector>

namespace Varkhold
{

namespace
{

// More objects than ids cannot come from a real game (ids are 16 bits).
constexpr uint32_t c_max_saved_objects = 65536;
// Any count: the count of a level's objects is checked against the level instead.
constexpr size_t c_any_count = size_t(-1);

// NaN and infinities fail the first test, so the comparison only ever sees real numbers.
bool IsFiniteNonNegative(const float value)
{
	return std::isfinite(value) && value >= 0.0f;
}

// The checks of one record kind each: what is wrong with a restored record, null when
// it is one a game can make. Walls, models and lights are placed and moved by the
// level's own numbers, so for them only numbers that are no numbers are refused.

const char* WallFault(const MapDynamicWall& wall)
{
	if (!IsFinite(wall.vert_pos[0]) || !IsFinite(wall.vert_pos[1]) || !IsFinite(wall.vert_velocity[0]) ||
		!IsFinite(wall.vert_velocity[1]) || !std::isfinite(wall.z))
		return "dynamic wall position";
	// Texture ids from MapData::c_max_walls_textures up are refused.
	if (wall.texture_id >= MapData::c_max_walls_textures)
		return "wall texture";
	return nullptr;
}

const char* ProcedureFault(const uint32_t state, const MapProcedureState& procedure)
{
	// The state is checked as a raw number because Procedures casts it to the enum only after this
	// passes, so 5 and up are refused and the enum field never holds a value outside its five.
	if (state > uint32_t(ProcedureMovementState::Backward))
		return "procedure state";
	if (!std::isfinite(procedure.movement_stage))
		return "procedure stage";
	return nullptr;
}

const char* StaticModelFault(const uint32_t animation_state, const MapStaticModel& model)
{
	// The light is optional, so its numbers are checked only for a model saved with one.
	if (model.light != nullptr && (!std::isfinite(model.light->radius) || !std::isfinite(model.light->brightness)))
		return "model light";
	if (animation_state > uint32_t(StaticModelAnimationState::Stopped))
		return "model animation state";
	if (!IsFinite(model.pos) || !IsFinite(model.velocity) || !std::isfinite(model.base_z) || !std::isfinite(model.angle))
		return "model position";
	return nullptr;
}

const char* ItemFault(const MapItem& item)
{
	return IsWorldPosition(item.pos) ? nullptr : "item position";
}

const char* RocketFault(const MapRocket& rocket, const GameResources& resources)
{
	// Type ids from the size of rockets_description up are refused, since the id indexes that
	// table.
	if (rocket.rocket_type_id >= resources.rockets_description.size())
		return "rocket type";
	// track_length may not be negative, since the trail code counts whole half units up from it.
	if (!IsWorldPosition(rocket.start_point) || !IsWorldPosition(rocket.previous_position) ||
		!IsFiniteNonNegative(rocket.track_length) || !IsFinite(rocket.speed))
		return "rocket position";
	// Flights are computed along the direction: it is always normalised.
	if (!IsUnitVector(rocket.normalized_direction))
		return "rocket direction";
	return nullptr;
}

const char* MineFault(const MapMine& mine)
{
	return IsWorldPosition(mine.pos) ? nullptr : "mine position";
}

const char* BackpackFault(const MapBackpack& backpack)
{
	if (!IsWorldPosition(backpack.pos) || !std::isfinite(backpack.vertical_speed) || !IsWorldCoordinate(backpack.min_z))
		return "backpack position";
	// Armor above Player::c_max_armor is refused.
	if (backpack.armor > Player::c_max_armor)
		return "backpack armor";
	return nullptr;
}

const char* LightSourceFault(const MapLightSource& light)
{
	if (!IsFinite(light.pos) || !std::isfinite(light.radius) || !std::isfinite(light.brightness))
		return "light source";
	return nullptr;
}

} // namespace

// Reads a saved map, section by section, into a map under construction. A save is
// outside input: every count must fit the level, every id must be one the game could
// have given, every value one a game can produce, and a short stream stops the
// restore. The server then refuses the save and keeps the game it has.
class MapRestorer
{
public:
	MapRestorer(Map& map, LoadStream& stream) : map_(map), stream_(stream) {}

	bool Restore()
	{
		uint32_t random_state = 0;
		// A short read here is caught by the StillOk in the first section's count read.
		stream_.ReadU32(random_state);
		map_.random_->SetInnerState(random_state);

		// The && chain stops at the first section that fails, so no later section reads from a
		// stream left at an unknown place.
		return Walls() && Procedures() && StaticModels() && Items() && Rockets() && Mines() && Backpacks() &&
			Actors() && LightSources() && Grids();
	}

private:
	// Always false, so a check can end its caller with return Refuse(...).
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

	// False, with a log line, for a record read past the end or one with a fault.
	bool Sound(const char* fault, const char* record, const uint32_t number) const
	{
		// The stream is checked first: fields read past the end are not the save's, so a fault
		// found in them would mislead.
		if (!StillOk())
			return false;
		if (fault == nullptr)
			return true;
		Log::Info("Error, save does not fit the level: ", fault, " of ", record, " ", number);
		return false;
	}

	bool ReadCount(const char* what, const size_t level_count, uint32_t& out_count)
	{
		stream_.ReadU32(out_count);
		if (!StillOk())
			return false;
		// Sections tied to the level must match its count exactly. The others may hold 0 to 65536
		// records, so a rockets count of 70000 is refused here before any record is read.
		if (level_count == c_any_count ? out_count > c_max_saved_objects : out_count != level_count)
			return Refuse(what, out_count);
		return true;
	}

	// Rockets, mines and backpacks share one id space: two objects under one id would
	// both vanish with the first death the clients are told of.
	bool TakeObjectId(const uint16_t id)
	{
		// object_ids_taken_ has 65536 entries, so any uint16_t id indexes it. Id 0 and any id
		// already taken are refused.
		if (id == c_no_object_id || object_ids_taken_[id])
			return Refuse("object id", id);
		object_ids_taken_[id] = true;
		return true;
	}

	// Monsters and players share the actors table: one id is one actor.
	bool IsFreeActorId(const uint16_t id) const
	{
		// Players are inserted into monsters_ as well, so this also catches a repeat between a
		// player and a monster. Ids 0 and 1 are refused.
		if (id >= c_first_actor_id && map_.monsters_.count(id) == 0)
			return true;
		return Refuse("actor id", id);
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
	// One flag per 16-bit id, shared by Rockets, Mines and Backpacks and never cleared during a
	// restore.
	std::vector<bool> object_ids_taken_ = std::vector<bool>(c_max_saved_objects, false);
};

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
	// random_ is made with seed 0 only so that it exists; Restore overwrites its inner state
	// before anything uses it.
	restored_ok_ = MapRestorer(*this, stream).Restore();
}

bool MapRestorer::Walls()
{
	uint32_t count = 0;
	// The count must equal the level's wall count, and record i becomes wall i.
	if (!ReadCount("dynamic walls count", map_.map_data_->dynamic_walls.size(), count))
		return false;
	map_.dynamic_walls_.resize(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		Map::DynamicWall& wall = map_.dynamic_walls_[i];
		// The transformation is not saved and starts as identity.
		wall.transformation.MakeIdentity();
		for (Vec2& v : wall.vert_pos)
			stream_.ReadVec2(v);
		for (Vec2& v : wall.vert_velocity)
			stream_.ReadVec2(v);
		stream_.ReadFloat(wall.z);
		stream_.ReadU8(wall.texture_id);
		stream_.ReadBool(wall.mortal);
		if (!Sound(WallFault(wall), "dynamic wall", i))
			return false;
	}
	return StillOk();
}

bool MapRestorer::Procedures()
{
	uint32_t count = 0;
	if (!ReadCount("procedures count", map_.map_data_->procedures.size(), count))
		return false;
	map_.procedures_.resize(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		Map::ProcedureState& procedure = map_.procedures_[i];
		stream_.ReadBool(procedure.locked);
		stream_.ReadBool(procedure.first_message_shown);
		uint32_t state = 0;
		stream_.ReadU32(state);
		stream_.ReadFloat(procedure.movement_stage);
		stream_.ReadTime(procedure.last_state_change_time);
		if (!Sound(ProcedureFault(state, procedure), "procedure", i))
			return false;
		// Cast only after ProcedureFault has bounded the value.
		procedure.movement_state = ProcedureMovementState(state);
	}
	// The map-end flag follows the procedure records, so it is read here whatever the count.
	stream_.ReadBool(map_.map_end_requested_);
	return StillOk();
}

bool MapRestorer::StaticModels()
{
	uint32_t count = 0;
	if (!ReadCount("static models count", map_.map_data_->static_models.size(), count))
		return false;
	map_.static_models_.resize(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		Map::StaticModel& model = map_.static_models_[i];
		model.transformation.MakeIdentity();
		stream_.ReadVec3(model.pos);
		stream_.ReadVec2(model.velocity);
		stream_.ReadFloat(model.base_z);
		stream_.ReadFloat(model.angle);
		stream_.ReadU8(model.model_id);
		stream_.ReadI32(model.health);
		// The animation state and frames are saved as unsigned 32-bit numbers, and the frames are
		// converted to the signed fields.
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
		// The switch state is saved as a bool and stored as 0 or 1.
		model.link_switch_state = switch_state ? 1 : 0;
		bool has_light = false;
		stream_.ReadBool(has_light);
		// The light's fields follow only when the flag is set; otherwise light stays null.
		if (has_light)
		{
			model.light = std::make_unique<Map::ModelLight>();
			stream_.ReadTime(model.light->start_time);
			stream_.ReadTime(model.light->end_time);
			stream_.ReadFloat(model.light->radius);
			stream_.ReadFloat(model.light->brightness);
		}
		// Every field, the light included, is read before the check, so one call covers both the
		// stream state and all values.
		if (!Sound(StaticModelFault(state, model), "static model", i))
			return false;
		model.animation_state = StaticModelAnimationState(state);
	}
	return StillOk();
}

bool MapRestorer::Items()
{
	uint32_t count = 0;
	if (!ReadCount("items count", map_.map_data_->items.size(), count))
		return false;
	map_.items_.resize(count);
	for (uint32_t i = 0; i < count; ++i)
	{
		Map::Item& item = map_.items_[i];
		stream_.ReadVec3(item.pos);
		stream_.ReadU8(item.item_id);
		stream_.ReadBool(item.picked_up);
		stream_.ReadBool(item.enabled);
		if (!Sound(ItemFault(item), "item", i))
			return false;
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
		// Rockets are named in the log by their id, not their index. The id is taken only after
		// the record passes its checks, so a faulty record never marks an id.
		if (!Sound(RocketFault(rocket, *map_.resources_), "rocket", rocket.rocket_id) || !TakeObjectId(rocket.rocket_id))
			return false;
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
		if (!Sound(MineFault(mine), "mine", mine.id) || !TakeObjectId(mine.id))
			return false;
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
		// Each backpack is owned through a unique_ptr in backpacks_, keyed by its id.
		auto backpack = std::make_unique<Map::Backpack>();
		stream_.ReadVec3(backpack->pos);
		stream_.ReadFloat(backpack->vertical_speed);
		stream_.ReadFloat(backpack->min_z);
		for (uint32_t w = 0; w < 8; ++w)
		{
			bool owned = false;
			stream_.ReadBool(owned);
			// Weapon ownership is a bool in the save and 0 or 1 in the record, and each weapon's
			// ammo follows its flag.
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
		if (!Sound(BackpackFault(*backpack), "backpack", id) || !TakeObjectId(id))
			return false;
		// The id has passed TakeObjectId, so this never replaces an earlier backpack.
		map_.backpacks_[id] = std::move(backpack);
	}
	// next_object_id_ follows the backpacks and is read as saved.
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
		if (!StillOk() || !IsFreeActorId(id))
			return false;
		// The type must index both tables. With 10 descriptions and 8 models, for example, types 8
		// and up are refused.
		if (monster_id >= resources->monsters_description.size() || monster_id >= resources->monsters_models.size())
			return Refuse("monster type", monster_id);
		// Type 0 builds a Player and any other type builds a Monster. Both constructors read their
		// own fields from the stream, so the id and type come first.
		MonsterBasePtr actor;
		if (monster_id == 0)
		{
			auto player = std::make_shared<Player>(resources, stream_);
			// Players and monsters share map_.random_, so the restored state drives them all.
			player->SetRandomGenerator(map_.random_);
			// A player goes into players_ here and into monsters_ below.
			map_.players_[id] = player;
			actor = player;
		}
		else
		{
			auto monster = std::make_shared<Monster>(monster_id, resources, map_.random_, stream_);
			// Monsters turn on those who hurt them, never on themselves.
			if (!Sound(monster->GetTargetId() == id ? "target" : nullptr, "actor", id))
				return false;
			monsters.push_back(monster);
			actor = monster;
		}
		// IsRestoredOk reports the actor's own checks of what its constructor read.
		if (!Sound(actor->IsRestoredOk() ? nullptr : "values", "actor", id))
			return false;
		map_.monsters_[id] = actor;
	}
	// next_monster_id_ follows the actor records.
	stream_.ReadU16(map_.next_monster_id_);

	// Targets are saved by id: find them again now that every actor is back.
	for (const std::shared_ptr<Monster>& monster : monsters)
	{
		// Target id 0, or an id with no actor, relinks to null. A monster aiming at id 7 gets
		// actor 7 wherever that actor stood in the stream.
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
		if (!Sound(LightSourceFault(light), "light source", id))
			return false;
		// Light ids are not in the shared object id space; duplicates among lights are refused
		// here, after the record's own check.
		if (map_.light_sources_.count(id) != 0)
			return Refuse("light source id", id);
		map_.light_sources_[id] = light;
	}
	return StillOk();
}

bool MapRestorer::Grids()
{
	// The grids carry no count because their sizes are the map's, and one final stream check
	// covers every cell.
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
