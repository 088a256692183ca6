/*
 * Builds and runs the server's state of one level. The constructor copies procedure locks, dynamic
 * walls, static models and items out of the map data, filtering placements by difficulty and game
 * mode, then creates monsters outside deathmatch. Monsters and players share one id space and one
 * pair of ordered tables; rockets, mines and backpacks share a second id counter. Spawns, despawns
 * and births become messages in the event queues. Tick runs the world in a fixed order: procedures
 * move walls and models first, then actors act, collide and are pushed apart.
 */
#include "server/map.h"

#include "common/log.h"
#include "common/math_utils.h"
#include "server/map_data_access.h"
#include "server/monster.h"

#include <cmath>

namespace Varkhold
{

namespace
{

// Radius used when finding the floor height under a player spawn point.
constexpr float c_spawn_floor_radius = 0.234375f;

} // namespace

Map::Map(
	const uint32_t difficulty, const GameMode game_mode, MapDataConstPtr map_data, GameResourcesConstPtr resources,
	const Time map_start_time, MapEndCallback map_end_callback)
	: difficulty_(difficulty)
	, game_mode_(game_mode)
	, map_data_(std::move(map_data))
	, resources_(std::move(resources))
	, map_end_callback_(std::move(map_end_callback))
	, random_(std::make_shared<LongRand>(0))
	, collision_index_(*map_data_)
{
	// GetFloorLevel reads the positions and angles in static_models_, so heights are set only
	// after BuildStaticModels; items and monsters rely on the same order.
	BuildProceduresAndWalls();
	BuildStaticModels(map_start_time);
	BuildItems();
	// Models with a kind code stand on the low models below them.
	for (StaticModel& model : static_models_)
	{
		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		// GetFloorLevel counts only models with kind code 0, so a kind-coded model never counts
		// itself as its floor.
		if (description == nullptr || ModelKindCode(*description) == 0)
			continue;
		model.base_z = model.pos.z = GetFloorLevel(model.pos.xy(), description->radius);
	}
	if (game_mode_ != GameMode::Deathmatch)
		BuildMonsters(map_start_time);
}

Map::~Map() = default;

uint32_t Map::PlacementMask() const
{
	// For difficulty 2 in deathmatch the mask is 2 | 8 = 10, so a placement flagged only 8 appears
	// in deathmatch alone.
	return difficulty_ | (game_mode_ == GameMode::Deathmatch ? c_deathmatch_placement_flag : 0);
}

void Map::BuildProceduresAndWalls()
{
	procedures_.resize(map_data_->procedures.size());
	for (size_t i = 0; i < procedures_.size(); ++i)
		procedures_[i].locked = map_data_->procedures[i].locked;

	dynamic_walls_.resize(map_data_->dynamic_walls.size());
	for (size_t i = 0; i < dynamic_walls_.size(); ++i)
	{
		dynamic_walls_[i].transformation.MakeIdentity();
		dynamic_walls_[i].texture_id = map_data_->dynamic_walls[i].texture_id;
	}
}

void Map::BuildStaticModels(const Time map_start_time)
{
	const uint32_t mask = PlacementMask();
	static_models_.resize(map_data_->static_models.size());
	for (size_t i = 0; i < static_models_.size(); ++i)
	{
		const MapData::StaticModel& placement = map_data_->static_models[i];
		StaticModel& model = static_models_[i];
		model.transformation.MakeIdentity();
		// A placement outside the mask keeps its slot, so indices still match the map data, but
		// gets the invalid model id.
		model.model_id = (placement.difficulty_flags & mask) != 0 ? placement.model_id : StaticModel::c_invalid_model_id;
		model.pos = Vec3(PlacementPosition(placement), 0.0f);
		model.angle = placement.angle;
		model.animation_start_time = map_start_time;

		const MapData::ModelDescription* description = GetModelDescription(model.model_id);
		// Health comes from the description; a model without one gets 0.
		model.health = description == nullptr ? 0 : ModelHitPoints(*description);
		// A kind code whose low 8 bits are all set makes the model start stopped.
		const bool starts_stopped = description != nullptr && (uint32_t(ModelKindCode(*description)) & 0xFFu) == 0xFFu;
		model.animation_state = starts_stopped ? StaticModelAnimationState::Stopped : StaticModelAnimationState::Looped;
	}

	for (const uint16_t command : map_data_->stopani_commands)
	{
		// Commands below 33 are skipped; a command c stops every model whose id is c - 33, so 40
		// stops id 7.
		if (command < 33)
			continue;
		const uint32_t model_id = command - 33u;
		for (StaticModel& model : static_models_)
			if (model.model_id == model_id)
			{
				model.animation_state = StaticModelAnimationState::Stopped;
				model.animation_start_time = map_start_time;
				model.animation_stop_frame = 0;
			}
	}
}

void Map::BuildItems()
{
	const uint32_t mask = PlacementMask();
	items_.resize(map_data_->items.size());
	for (size_t i = 0; i < items_.size(); ++i)
	{
		const MapData::Item& placement = map_data_->items[i];
		Item& item = items_[i];
		item.item_id = placement.item_id;
		item.enabled = (placement.difficulty_flags & mask) != 0;
		item.pos = Vec3(PlacementPosition(placement), GetFloorLevel(PlacementPosition(placement), 0.0f));
	}
}

void Map::BuildMonsters(const Time map_start_time)
{
	const uint32_t mask = PlacementMask();
	for (const MapData::Monster& placement : map_data_->monsters)
	{
		// Placements with monster id 0 are player spawn points, used by SpawnPlayer.
		if (placement.monster_id == 0 || (placement.difficulty_flags & mask) == 0)
			continue;
		if (placement.monster_id >= resources_->monsters_description.size() ||
			placement.monster_id >= resources_->monsters_models.size())
		{
			Log::Info("Warning, unknown monster type ", int(placement.monster_id), " skipped");
			continue;
		}
		const uint16_t id = NextMonsterId();
		const float z = GetFloorLevel(PlacementPosition(placement), 0.0f);
		// Every monster draws from the one random generator the map shares with its players.
		auto monster = std::make_shared<Monster>(placement, z, resources_, random_, map_start_time);
		monsters_[id] = monster;
		QueueMonsterBirth(id, *monster);
	}
}

uint16_t Map::NextMonsterId()
{
	// Ids wrap at 16 bits: skip 0, 1 and the ids still alive.
	for (uint32_t attempt = 0; attempt <= 0xFFFFu; ++attempt)
	{
		const uint16_t id = ++next_monster_id_;
		// Both tables are checked, because a player also sits in monsters_ under the same id.
		if (id >= c_first_actor_id && monsters_.count(id) == 0 && players_.count(id) == 0)
			return id;
	}
	// The loop tries each 16-bit value once before giving up on a free id.
	return next_monster_id_;
}

// Rockets and mines are scanned linearly, and backpacks are looked up by key, since all three draw
// ids from next_object_id_.
bool Map::ObjectIdInUse(const uint16_t id) const
{
	for (const Rocket& rocket : rockets_)
		if (rocket.rocket_id == id)
			return true;
	for (const Mine& mine : mines_)
		if (mine.id == id)
			return true;
	return backpacks_.count(id) != 0;
}

uint16_t Map::NextObjectId()
{
	for (uint32_t attempt = 0; attempt <= 0xFFFFu; ++attempt)
	{
		// Post-increment: the counter starts at 1 and hands out that value first.
		const uint16_t id = next_object_id_++;
		if (id != c_no_object_id && !ObjectIdInUse(id))
			return id;
	}
	return next_object_id_++;
}

void Map::QueueMonsterBirth(const uint16_t id, const MonsterBase& monster)
{
	Messages::MonsterBirth message;
	message.monster_id = id;
	// Both ids are set before the monster fills in the rest of its state.
	message.initial_state.monster_id = id;
	monster.BuildMonsterStateMessage(message.initial_state);
	events_.monster_birth.push_back(message);
}

uint16_t Map::SpawnPlayer(const PlayerPtr& player)
{
	const MapData::Monster* spawn = nullptr;
	uint32_t spawn_count = 0;
	for (const MapData::Monster& placement : map_data_->monsters)
	{
		if (placement.monster_id != 0)
			continue;
		++spawn_count;
		if (game_mode_ == GameMode::Deathmatch)
		{
			// When several spawn points share the wanted flags, the last one wins.
			if (placement.difficulty_flags == next_deathmatch_spawn_)
				spawn = &placement;
		}
		else if (spawn == nullptr || placement.difficulty_flags < spawn->difficulty_flags)
			spawn = &placement;
	}
	if (game_mode_ == GameMode::Deathmatch)
		next_deathmatch_spawn_ = (next_deathmatch_spawn_ + 1) % std::max(spawn_count, 1u);

	if (spawn != nullptr)
	{
		const Vec2 pos = PlacementPosition(*spawn);
		player->Teleport(Vec3(pos, GetFloorLevel(pos, c_spawn_floor_radius)), spawn->angle);
	}
	else
		player->SetPosition(Vec3(0.0f, 0.0f, 4.0f));

	player->SetRandomGenerator(random_);
	player->ResetActivation();

	const uint16_t id = NextMonsterId();
	players_.emplace(id, player);
	// The player goes into both tables so the actor passes tick, collide and push it like any
	// monster.
	monsters_.emplace(id, player);
	QueueMonsterBirth(id, *player);
	return id;
}

void Map::DespawnPlayer(const uint16_t player_id)
{
	// The id leaves monsters_ in any case, but a death message is queued only when it named a
	// player.
	monsters_.erase(player_id);
	if (players_.erase(player_id) == 0)
		return;
	Messages::MonsterDeath message;
	message.monster_id = player_id;
	events_.monster_death.push_back(message);
}

void Map::ProcessPlayerPosition(const Time now, const uint16_t player_id, MessageSender& player_sender)
{
	// The server may still name a player that left the map.
	const auto it = players_.find(player_id);
	if (it == players_.end())
		return;
	Player& player = *it->second;
	ProcessPlayerTouches(now, player_id, player, player_sender);
	// The dead collect nothing, but still stand on switches.
	if (player.IsAlive())
		ProcessPlayerPickups(now, player_id, player, player_sender);
}

void Map::Tick(const Time now, const Time step)
{
	const float dt = step.ToSeconds();
	const float now_s = now.ToSeconds(), before_s = (now - step).ToSeconds();
	// How many 1/3-second boundaries this step crossed (damage zones hurt at that rate).
	const int32_t third_seconds = int32_t(now_s * 3.0f) - int32_t(before_s * 3.0f);

	TickProcedures(now);
	// Offsets are rebuilt from identity each tick, so procedures set them absolutely rather than
	// adding to last tick's.
	ResetDynamicObjectsTransforms();
	ApplyProcedureMovements(now);
	ApplyDynamicObjectsTransforms(now);
	TickModelAnimations(now);
	TickRockets(now, dt);
	TickMines(now);

	for (const auto& [id, actor] : monsters_)
	{
		// Actors act on walls and models already moved this tick, and each one's teleports, wind
		// and damage are applied right after its own tick.
		actor->Tick(*this, id, now, step);
		ApplyTeleportsWindAndDamage(id, *actor, now, dt, third_seconds);
	}

	// Collision runs once all actors have moved, then crushing and pushing apart use the collided
	// positions.
	CollideActorsWithMap(step);
	TickCrushing(now);
	PushActorsApart();
	TickBackpacks(dt);
	TickModelLights(now);

	if (map_end_requested_ && map_end_callback_)
	{
		// The flag is cleared before the callback, so one request fires it once.
		map_end_requested_ = false;
		map_end_callback_();
	}
}

void Map::ResetDynamicObjectsTransforms()
{
	for (DynamicWall& wall : dynamic_walls_)
	{
		wall.transformation.MakeIdentity();
		wall.z_offset = 0.0f;
		wall.vert_velocity[0] = wall.vert_velocity[1] = Vec2();
		wall.mortal = false;
	}
	for (StaticModel& model : static_models_)
	{
		model.transformation.MakeIdentity();
		model.z_offset = 0.0f;
		model.angle_offset = 0.0f;
		model.velocity = Vec2();
		model.mortal = false;
	}
}

void Map::ApplyDynamicObjectsTransforms(const Time now)
{
	for (size_t i = 0; i < dynamic_walls_.size(); ++i)
	{
		DynamicWall& wall = dynamic_walls_[i];
		const MapData::Wall& source = map_data_->dynamic_walls[i];
		for (int j = 0; j < 2; ++j)
			wall.vert_pos[j] = (j == 0 ? WallEnd0(source) : WallEnd1(source)) * wall.transformation;
		wall.z = wall.z_offset;
	}
	for (size_t i = 0; i < static_models_.size(); ++i)
	{
		StaticModel& model = static_models_[i];
		const MapData::StaticModel& placement = map_data_->static_models[i];
		// Beacons turn once a second while lit.
		if (model.light != nullptr)
			model.angle_offset += c_two_pi * (now - model.light->start_time).ToSeconds();
		const Vec2 pos = PlacementPosition(placement) * model.transformation;
		// base_z is the height found at construction; procedures lift the model through z_offset.
		model.pos = Vec3(pos, model.base_z + model.z_offset);
		model.angle = placement.angle + model.angle_offset;
	}
}

const MapData::ModelDescription* Map::GetModelDescription(const uint8_t model_id) const
{
	// Ids at or past the table's end give null, which callers treat as no model.
	return model_id < map_data_->models_description.size() ? &map_data_->models_description[model_id] : nullptr;
}

const Model* Map::GetModel(const uint8_t model_id) const
{
	return model_id < map_data_->models.size() ? &map_data_->models[model_id] : nullptr;
}

} // namespace Varkhold
