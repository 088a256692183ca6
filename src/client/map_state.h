#pragma once

#include "common/long_rand.h"
#include "common/time.h"
#include "common/vec.h"
#include "net/messages.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Varkhold
{

struct GameResources;
struct MapData;

// The client's copy of the running level as the server last described it,
// plus the purely visual effects the client animates by itself.
class MapState
{
public:
	struct DynamicWall
	{
		Vec2 vert_pos[2];
		uint8_t texture_id = 0;
		float z = 0.0f;
	};

	struct StaticModel
	{
		Vec3 pos;
		float angle = 0.0f;
		int32_t model_id = 0; // Into the level's models; 255 means none.
		int32_t animation_frame = 0;
		bool visible = true;
	};

	struct Item
	{
		Vec3 pos;
		float angle = 0.0f;
		uint8_t item_id = 0; // Into the game resources' items.
		bool picked_up = false;
		int32_t animation_frame = 0;
	};

	struct SpriteEffect
	{
		Time birth_time;
		Vec3 pos;
		Vec3 speed;
		float frame = 0.0f;
		uint8_t effect_id = 0;
	};

	struct Gib
	{
		Time birth_time;
		Vec3 pos;
		Vec3 speed;
		float angle1 = 0.0f;
		float angle2 = 0.0f;
		float phase = 0.0f;
		uint32_t gib_id = 0;
	};

	struct MonsterBodyPart
	{
		Vec3 pos;
		float angle = 0.0f;
		uint8_t monster_type = 0;
		uint8_t part_id = 0;
		Time birth_time;
		Vec3 speed;
		uint32_t animation = 0; // 0 or 1: the part's first or second animation.
		uint32_t animation_frame = 0;
	};

	struct Monster
	{
		Vec3 pos;
		float angle = 0.0f;
		uint8_t monster_id = 0; // The monster type.
		uint8_t body_parts_mask = 0;
		uint32_t animation = 0;
		uint32_t animation_frame = 0;
		bool is_fully_dead = false;
		bool is_invisible = false;
		uint8_t color = 0;
	};

	struct Rocket
	{
		Vec3 pos;
		float angle[2]{}; // Azimuth, elevation.
		uint8_t rocket_id = 0;
		Time start_time;
		uint32_t frame = 0;
	};

	struct DynamicItem
	{
		Vec3 pos;
		float angle = 0.0f;
		Time birth_time;
		uint32_t frame = 0;
		uint8_t item_type_id = 0; // Into the game resources' item models.
		bool blink = false;
	};

	struct LightFlash
	{
		Vec2 pos;
		Time birth_time;
		float intensity = 0.0f;
	};

	struct LightSource
	{
		Vec2 pos;
		Time birth_time;
		float brightness = 0.0f; // 0 to 255.
		float radius = 0.0f;
	};

	struct ModelLightSource
	{
		Vec2 pos;
		float brightness = 0.0f;
		float radius = 0.0f;
		float angle = 0.0f; // Follows its static model.
	};

	struct FullscreenBlendEffect
	{
		Time birth_time;
		float intensity = 0.0f; // 0 to 1.
		uint8_t color_index = 0; // Into the palette.
	};

	using DynamicWalls = std::vector<DynamicWall>;
	using StaticModels = std::vector<StaticModel>;
	using Items = std::vector<Item>;
	using SpriteEffects = std::vector<SpriteEffect>;
	using Gibs = std::vector<Gib>;
	using MonsterBodyParts = std::vector<MonsterBodyPart>;
	using MonstersContainer = std::unordered_map<uint16_t, Monster>;
	using RocketsContainer = std::unordered_map<uint16_t, Rocket>;
	using DynamicItemsContainer = std::unordered_map<uint16_t, DynamicItem>;
	using LightFlashes = std::vector<LightFlash>;
	using LightSourcesContainer = std::unordered_map<uint16_t, LightSource>;
	using ModelLightSourcesContainer = std::unordered_map<uint16_t, ModelLightSource>;
	using FullscreenBlendEffects = std::vector<FullscreenBlendEffect>;

	// The server is outside input: each table it fills is bounded, far above
	// what a game makes, so that a hostile server can neither exhaust memory
	// nor make every frame slow (the drawers walk these tables each frame).
	// Births beyond a cap are dropped.
	// An explosion makes 53 effects that live about a second.
	static constexpr size_t c_max_sprite_effects = 8192;
	// Eight per burst, living 8 s.
	static constexpr size_t c_max_gibs = 1024;
	// A few per death, living 20 s.
	static constexpr size_t c_max_monsters_body_parts = 1024;
	// One per explosion, living 0.4 s.
	static constexpr size_t c_max_light_flashes = 1024;
	// A few per hit or pickup, living 4 s.
	static constexpr size_t c_max_fullscreen_blend_effects = 256;
	// A level's monsters and the players.
	static constexpr size_t c_max_monsters = 4096;
	// Shots in flight of every player and monster.
	static constexpr size_t c_max_rockets = 1024;
	// Backpacks and mines.
	static constexpr size_t c_max_dynamic_items = 1024;
	// The level's switched lights; every shadow searches them.
	static constexpr size_t c_max_light_sources = 256;

	MapState(std::shared_ptr<const MapData> map_data, std::shared_ptr<const GameResources> game_resources, Time map_start_time);

	const std::shared_ptr<const MapData>& GetMapData() const { return map_data_; }

	const DynamicWalls& GetDynamicWalls() const { return dynamic_walls_; }
	const StaticModels& GetStaticModels() const { return static_models_; }
	const Items& GetItems() const { return items_; }
	const DynamicItemsContainer& GetDynamicItems() const { return dynamic_items_; }
	const RocketsContainer& GetRockets() const { return rockets_; }
	const Gibs& GetGibs() const { return gibs_; }
	const MonstersContainer& GetMonsters() const { return monsters_; }
	const MonsterBodyParts& GetMonstersBodyParts() const { return monsters_body_parts_; }
	const SpriteEffects& GetSpriteEffects() const { return sprite_effects_; }
	const LightFlashes& GetLightFlashes() const { return light_flashes_; }
	const LightSourcesContainer& GetLightSources() const { return light_sources_; }
	const ModelLightSourcesContainer& GetModelLightSources() const { return model_light_sources_; }
	const FullscreenBlendEffects& GetFullscreenBlendEffects() const { return fullscreen_blend_effects_; }

	// The frame clock of animated sprites: 15 per second since the map start.
	float GetSpritesFrame() const;
	void GetFullscreenBlend(float out_color[3], float& out_alpha) const;

	void Tick(Time current_time);

	void ProcessMonsterState(const Messages::MonsterState& message);
	void ProcessMonsterBirth(const Messages::MonsterBirth& message);
	void ProcessMonsterDeath(const Messages::MonsterDeath& message);
	void ProcessDynamicWallState(const Messages::DynamicWallState& message);
	void ProcessStaticModelState(const Messages::StaticModelState& message);
	void ProcessItemState(const Messages::ItemState& message);
	void ProcessRocketState(const Messages::RocketState& message);
	void ProcessRocketBirth(const Messages::RocketBirth& message);
	void ProcessRocketDeath(const Messages::RocketDeath& message);
	void ProcessDynamicItemBirth(const Messages::DynamicItemBirth& message);
	void ProcessDynamicItemUpdate(const Messages::DynamicItemUpdate& message);
	void ProcessDynamicItemDeath(const Messages::DynamicItemDeath& message);
	void ProcessLightSourceBirth(const Messages::LightSourceBirth& message);
	void ProcessLightSourceDeath(const Messages::LightSourceDeath& message);
	void ProcessModelLightSourceBirth(const Messages::ModelLightSourceBirth& message);
	void ProcessModelLightSourceDeath(const Messages::ModelLightSourceDeath& message);
	void ProcessSpriteEffectBirth(const Messages::SpriteEffectBirth& message);
	void ProcessParticleEffectBirth(const Messages::ParticleEffectBirth& message);
	void ProcessFullscreenBlendEffectBirth(const Messages::FullscreenBlendEffectBirth& message);
	void ProcessMonsterPartBirth(const Messages::MonsterPartBirth& message);

private:
	enum class Table : uint32_t
	{
		SpriteEffects,
		Gibs,
		MonstersBodyParts,
		LightFlashes,
		FullscreenBlendEffects,
		Monsters,
		Rockets,
		DynamicItems,
		LightSources,
	};

	// False when the table already holds its cap; the first refusal per table is logged.
	bool HasRoom(Table table, size_t size, size_t cap);
	template <typename Container>
	bool HasRoomForId(Table table, const Container& container, uint16_t id, size_t cap)
	{
		return container.contains(id) || HasRoom(table, container.size(), cap);
	}

	bool IsValidSpriteEffect(uint32_t effect_id) const;
	void AddSpriteEffect(const Vec3& pos, const Vec3& speed, uint8_t effect_id);
	void AddLightFlash(const Vec3& pos);
	void AddParticles(const Vec3& pos, uint32_t kind);

	void TickItems(float time_since_start);
	void TickSpriteEffects(float dt);
	void TickGibs(float dt);
	void TickMonstersBodyParts(float dt);
	void TickRockets();
	void TickDynamicItems();
	void TickLightFlashes();
	void TickModelLightSources();
	void TickFullscreenBlendEffects();

	float Age(Time birth_time) const;

	const std::shared_ptr<const MapData> map_data_;
	const std::shared_ptr<const GameResources> game_resources_;
	const Time map_start_time_;
	Time current_time_;
	LongRand random_generator_;

	DynamicWalls dynamic_walls_;
	StaticModels static_models_;
	Items items_;
	SpriteEffects sprite_effects_;
	Gibs gibs_;
	MonsterBodyParts monsters_body_parts_;
	MonstersContainer monsters_;
	RocketsContainer rockets_;
	DynamicItemsContainer dynamic_items_;
	LightFlashes light_flashes_;
	LightSourcesContainer light_sources_;
	ModelLightSourcesContainer model_light_sources_;
	FullscreenBlendEffects fullscreen_blend_effects_;

	uint32_t overflow_logged_ = 0; // Bit per Table.
};

} // namespace Varkhold
