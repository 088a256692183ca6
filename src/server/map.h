#pragma once

#include "common/long_rand.h"
#include "common/time.h"
#include "net/messages.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "server/collision_index.h"
#include "server/game_mode.h"
#include "server/map_records.h"
#include "server/monster_base.h"
#include "server/player.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Varkhold
{

class MessageSender;
class SaveStream;
class LoadStream;

// Result of a shot trace through the map.
struct MapHitResult
{
	enum class ObjectType : uint32_t
	{
		None = 0,
		StaticWall = 1,
		DynamicWall = 2,
		Model = 3,
		Monster = 4,
		FloorOrCeiling = 5,
	};
	ObjectType object_type = ObjectType::None;
	uint32_t object_index = 0;
	Vec3 pos;
};

// The server's authoritative world of one level.
class Map
{
public:
	using DynamicWall = MapDynamicWall;
	using ProcedureState = MapProcedureState;
	using StaticModel = MapStaticModel;
	using ModelLight = MapModelLight;
	using Item = MapItem;
	using Rocket = MapRocket;
	using Mine = MapMine;
	using Backpack = MapBackpack;
	using SpriteEffect = MapSpriteEffect;
	using LightSource = MapLightSource;
	using MapEndCallback = std::function<void()>;

	// Tables ordered by id: every pass over them, and so every message, comes in a stable order.
	using PlayersTable = std::map<uint16_t, PlayerPtr>;
	using MonstersTable = std::map<uint16_t, MonsterBasePtr>;

	static constexpr uint32_t c_grid_size = 64;

	Map(uint32_t difficulty, GameMode game_mode, MapDataConstPtr map_data, GameResourcesConstPtr resources,
		Time map_start_time, MapEndCallback map_end_callback);
	// Restores a saved map; IsRestoredOk() tells whether the save fit this level.
	Map(uint32_t difficulty, GameMode game_mode, MapDataConstPtr map_data, GameResourcesConstPtr resources,
		LoadStream& load_stream, MapEndCallback map_end_callback);
	~Map();
	Map(const Map&) = delete;
	Map& operator=(const Map&) = delete;

	void Save(SaveStream& save_stream) const;
	bool IsRestoredOk() const { return restored_ok_; }

	uint16_t SpawnPlayer(const PlayerPtr& player);
	void DespawnPlayer(uint16_t player_id);

	void SendMessagesForNewlyConnectedPlayer(MessageSender& sender) const;
	void SendUpdateMessages(MessageSender& sender) const;
	void ClearUpdateEvents();

	void ProcessPlayerPosition(Time now, uint16_t player_id, MessageSender& player_sender);
	void Tick(Time now, Time step);

	uint32_t GetDifficulty() const { return difficulty_; }
	GameMode GetGameMode() const { return game_mode_; }
	const MapData& GetMapData() const { return *map_data_; }
	const GameResources& GetResources() const { return *resources_; }
	const CollisionIndex& GetCollisionIndex() const { return collision_index_; }
	const PlayersTable& GetPlayers() const { return players_; }
	const MonstersTable& GetMonsters() const { return monsters_; }
	const std::vector<DynamicWall>& GetDynamicWalls() const { return dynamic_walls_; }
	const std::vector<StaticModel>& GetStaticModels() const { return static_models_; }
	const std::vector<Item>& GetItems() const { return items_; }
	const std::vector<ProcedureState>& GetProcedures() const { return procedures_; }
	const std::vector<Rocket>& GetRockets() const { return rockets_; }
	const std::vector<Mine>& GetMines() const { return mines_; }

	// Height of the highest low model under a circle.
	float GetFloorLevel(const Vec2& position, float radius) const;
	bool CanSee(const Vec3& from, const Vec3& to) const;

	// The level model of a static model: its description and its geometry, or null when absent.
	const MapData::ModelDescription* GetModelDescription(uint8_t model_id) const;
	const Model* GetModel(uint8_t model_id) const;

	// Events the actors raise.
	void PlayMonsterSound(uint16_t monster_id, uint8_t monster_sound_id);
	void PlayMonsterLinkedSound(uint16_t monster_id, uint8_t sound_id);
	void SpawnMonsterBodyPart(uint8_t monster_type, uint8_t part_id, const Vec3& position, float angle);
	void AddParticleEffect(const Vec3& position, uint8_t kind);
	void PlayMapEventSound(const Vec3& position, uint8_t sound_id);
	void AddBackpack(std::unique_ptr<Backpack> backpack);
	void PlantMine(uint16_t owner_id, const Vec3& position, Time now);
	// Rocket types come from the description file as they stand: the map checks them.
	void Shoot(uint16_t owner_id, int32_t rocket_id, const Vec3& from, const Vec3& normalized_direction, Time now);

	// Procedures of the level (run by links, shots and touches).
	bool TryActivateProcedure(uint32_t procedure_number, Time now, Player& player, MessageSender& player_sender);
	void ReturnProcedure(uint32_t procedure_number, Time now);
	// Starts an idle, unlocked procedure; a destroy link unlocks it first.
	void StartProcedure(uint32_t procedure_number, Time now, bool unlock);

	// The nearest thing a ray hits within max_length, never the actor to skip.
	MapHitResult TraceShot(const Vec3& origin, const Vec3& direction, float max_length, uint16_t skip_actor_id) const;
	void Blast(const Vec3& center, float radius, int32_t damage, uint16_t owner_id, Time now);
	// A breakable model turns into its broken form.
	void DestroyModel(uint32_t model_index);
	bool FindHomingTarget(const Vec3& from, Vec3& out_target) const;

private:
	using ActionCommand = MapData::Procedure::ActionCommand;

	// Procedure stages (map_procedures*.cpp).
	void TurnSwitchModels(uint32_t procedure_number, bool forward, Time now);
	void RunStartCommands(uint32_t procedure_number, Time now);
	void RunStartCommand(uint32_t procedure_number, uint32_t command_index, Time now);
	void RunForwardEnd(uint32_t procedure_number);
	void TurnProcedureLightsOut(uint32_t procedure_number);
	void PlayProcedureSound(uint32_t procedure_number);
	void ApplyMovementCommand(const ActionCommand& command, float stage, float direction, bool mortal);
	void ChangeModelOrWall(const ActionCommand& command);
	void StartLinkedProcedures(MapData::IndexElement element, MapData::Link::Type type, Time now);

	// Rockets (map_rockets*.cpp).
	// True when the rocket is done and leaves the map.
	bool TickRocket(Rocket& rocket, Time now, float dt);
	bool MoveVisibleRocket(Rocket& rocket, const RocketDescription& description, Time now, float dt, MapHitResult& hit);
	void ApplyRocketHit(const Rocket& rocket, const RocketDescription& description, const MapHitResult& hit, Time now);
	void AddRocketImpactEffects(const Vec3& point, uint8_t rocket_type);
	void DamageModel(uint32_t model_index, int32_t damage, Time now);

	// Items and zones (map_items*.cpp).
	void SetDamageZone(const ActionCommand& command, bool on);
	void SetWindZone(const ActionCommand& command, bool on);
	bool IsTouchedByPlayer(MapData::IndexElement element, const Vec3& position) const;
	void ActivateLinksAt(MapData::IndexElement element, Time now, Player& player, MessageSender& player_sender);

private:
	friend class MapRestorer; // reads a saved map into a map under construction

	struct EventQueues
	{
		std::vector<Messages::MonsterBirth> monster_birth;
		std::vector<Messages::MonsterDeath> monster_death;
		std::vector<Messages::RocketBirth> rocket_birth;
		std::vector<Messages::RocketDeath> rocket_death;
		std::vector<Messages::DynamicItemBirth> dynamic_item_birth;
		std::vector<Messages::DynamicItemDeath> dynamic_item_death;
		std::vector<Messages::LightSourceBirth> light_source_birth;
		std::vector<Messages::LightSourceDeath> light_source_death;
		std::vector<Messages::ModelLightSourceBirth> model_light_source_birth;
		std::vector<Messages::ModelLightSourceDeath> model_light_source_death;
		std::vector<Messages::ParticleEffectBirth> particle_effect_birth;
		std::vector<Messages::FullscreenBlendEffectBirth> fullscreen_blend_effect_birth;
		std::vector<Messages::MonsterPartBirth> monster_part_birth;
		std::vector<Messages::MapEventSound> map_event_sound;
		std::vector<Messages::MonsterLinkedSound> monster_linked_sound;
		std::vector<Messages::MonsterSound> monster_sound;

		void Clear();
	};

	// A 64 x 64 grid of one record per cell, cell (x, y) at x + y * 64.
	struct WindCell
	{
		int8_t x = 0;
		int8_t y = 0;
	};
	struct DamageCell
	{
		uint8_t damage = 0;
		uint8_t z_bottom = 0; // 1/64 units
		uint8_t z_top = 0;
	};

	void BuildProceduresAndWalls();
	void BuildStaticModels(Time map_start_time);
	void BuildItems();
	void BuildMonsters(Time map_start_time);
	uint32_t PlacementMask() const;

	uint16_t NextMonsterId();
	uint16_t NextObjectId();
	bool ObjectIdInUse(uint16_t id) const;
	void QueueMonsterBirth(uint16_t id, const MonsterBase& monster);

	// Tick steps (the mechanics of procedures, rockets, items and zones live in their own files).
	void TickProcedures(Time now);
	void ResetDynamicObjectsTransforms();
	void ApplyProcedureMovements(Time now);
	void ApplyDynamicObjectsTransforms(Time now);
	void TickModelAnimations(Time now);
	void TickRockets(Time now, float dt);
	void TickMines(Time now);
	void ApplyTeleportsWindAndDamage(uint16_t actor_id, MonsterBase& actor, Time now, float dt, int32_t third_seconds);
	void CollideActorsWithMap(Time step);
	void TickCrushing(Time now);
	void PushActorsApart();
	void TickBackpacks(float dt);
	void TickModelLights(Time now);

	// Links of the floors, walls and models the player touches (also when dead).
	void ProcessPlayerTouches(Time now, uint16_t player_id, Player& player, MessageSender& player_sender);
	// Keys, items and backpacks: called for living players only.
	void ProcessPlayerPickups(Time now, uint16_t player_id, Player& player, MessageSender& player_sender);

	bool IsModelBlockingSight(uint32_t model_index, const Vec3& from, const Vec3& direction, float max_square_distance) const;

	uint32_t difficulty_ = 0;
	GameMode game_mode_ = GameMode::SinglePlayer;
	MapDataConstPtr map_data_;
	GameResourcesConstPtr resources_;
	MapEndCallback map_end_callback_;
	std::shared_ptr<LongRand> random_;
	uint32_t next_deathmatch_spawn_ = 0;
	std::vector<DynamicWall> dynamic_walls_;
	std::vector<ProcedureState> procedures_;
	bool map_end_requested_ = false;
	std::vector<StaticModel> static_models_;
	std::vector<Item> items_;
	std::vector<Rocket> rockets_;
	std::vector<Mine> mines_;
	std::map<uint16_t, std::unique_ptr<Backpack>> backpacks_;
	uint16_t next_object_id_ = 1;
	std::vector<SpriteEffect> sprite_effects_;
	PlayersTable players_;
	MonstersTable monsters_;
	uint16_t next_monster_id_ = 1;
	std::map<uint16_t, LightSource> light_sources_;
	EventQueues events_;
	std::array<WindCell, c_grid_size * c_grid_size> wind_field_{};
	std::array<DamageCell, c_grid_size * c_grid_size> death_field_{};
	CollisionIndex collision_index_;
	bool restored_ok_ = true;
};

// One actor against the walls, models, floor and ceiling of the map.
Vec3 CollideWithMap(
	const Map& map, const Vec3& position, float height, float radius, Time step,
	bool& out_on_floor, MovementRestriction& out_restriction);

} // namespace Varkhold
