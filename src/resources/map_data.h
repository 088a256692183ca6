#pragma once

#include "resources/game_resources.h"
#include "resources/model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold
{

// One level, immutable once loaded and shared read-only. Every 64 x 64 layer
// is indexed x + 64 * y with x and y the cell coordinates.
struct MapData
{
	static constexpr uint32_t c_max_map_number = 99;
	static constexpr uint32_t c_size = 64;
	static constexpr uint32_t c_lightmap_scale = 4;
	static constexpr uint32_t c_lightmap_size = c_size * c_lightmap_scale;
	static constexpr uint32_t c_max_walls_textures = 128;
	static constexpr uint32_t c_floor_texture_size = 64;
	static constexpr uint32_t c_floors_textures_count = 64;
	static constexpr uint8_t c_empty_floor_texture_id = 62; // 62 and 63: no floor (or ceiling) in the cell
	static constexpr uint32_t c_map_sounds_count = 32;
	static constexpr uint32_t c_map_sounds_first_number = 80; // level sounds are numbered 80 to 111
	static constexpr uint32_t c_max_procedure_number = 999;
	static constexpr uint32_t c_max_action_args = 8;
	static constexpr uint32_t c_max_models_descriptions = 256;

	struct Wall
	{
		float x0, y0, x1, y1; // cells
		float texture_span; // texture length / 128: 0.5 or 1.0
		float z; // always 0 when loaded
		uint8_t texture_id; // 1 to 127, into walls_textures
		uint8_t lights[8]; // light levels along the wall
	};

	struct StaticModel
	{
		float x, y, angle;
		uint8_t model_id; // into models_description
		uint8_t difficulty_flags;
		uint8_t is_dynamic; // 1 when its cell is moved by a procedure
	};

	struct Item
	{
		float x, y, angle;
		uint8_t item_id; // into the game resources' items
		uint8_t difficulty_flags;
	};

	// Monster id 0 is a player start; its difficulty flags hold the start's number.
	struct Monster
	{
		float x, y, angle;
		uint8_t monster_id; // into the game resources' monsters
		uint32_t difficulty_flags;
	};

	struct Light
	{
		float x, y;
		float inner_radius, outer_radius; // cells
		float power;
		float max_light_level;
	};

	// The level's own object kinds ("#newobjects").
	struct ModelDescription
	{
		char file_name[16];
		char animation_file_name[16];
		float radius; // cells
		bool cast_shadow;
		// 2nd: destruction effect height (1/128 cell); 3rd: kind code (low byte 255:
		// animation starts stopped; 141-143: red, green, blue key); 4th: breakable
		// when not 0; 5th: health.
		int32_t params[5];
		uint32_t ambient_sfx_number; // 0: none
		uint32_t event_sfx_number; // played when destroyed or switched; 0: none
	};

	struct WallTextureDescription
	{
		char file_path[64]; // empty: no texture
		// 0: actors pass through; 1: shots and sight pass through; 2: stored only.
		bool flags[3];
	};

	// Bits 0-2 the kind, bits 3-15 the index into the vector of that kind.
	struct IndexElement
	{
		enum Kind : uint8_t
		{
			None = 0,
			StaticWall = 1,
			DynamicWall = 2,
			StaticModel = 3,
			Item = 4,
		};

		uint16_t value = 0;

		uint8_t GetKind() const { return uint8_t(value & 7u); }
		uint16_t GetIndex() const { return uint16_t(value >> 3); }
		static IndexElement Make(Kind kind, uint32_t index) { return IndexElement{uint16_t((index << 3) | kind)}; }
	};

	struct Message
	{
		struct Text
		{
			int32_t x, y; // screen position; x = -1: centred
			std::string data;
		};

		float delay = 0.0f; // seconds
		std::vector<Text> texts;
	};

	struct Procedure
	{
		enum class ActionCommandId : uint32_t
		{
			Lock = 0,
			Unlock,
			PlayAni,
			StopAni,
			Move,
			XMove,
			YMove,
			Rotate,
			Up,
			Light,
			Change,
			Death,
			Explode,
			Quake,
			Ambient,
			Wind,
			Source,
			Waitout,
			Nonstop,
		};

		struct ActionCommand
		{
			ActionCommandId id;
			float args[c_max_action_args]; // arguments not given are 0
		};

		struct CellPos
		{
			uint8_t x, y;
		};

		float start_delay = 0.0f;
		float end_delay = 0.0f;
		float back_wait = 0.0f;
		float speed = 0.0f;
		bool check_go = false;
		bool check_back = false;
		bool mortal = false;
		bool light_remap = false;
		bool locked = false;
		uint32_t on_message = 0;
		uint32_t first_message = 0;
		uint32_t lock_message = 0;
		uint32_t sfx_id = 0;
		std::vector<CellPos> link_switch_pos;
		std::vector<CellPos> sfx_pos;
		bool red_key = false;
		bool green_key = false;
		bool blue_key = false;
		std::vector<ActionCommand> action_commands;
	};

	struct Link
	{
		enum class Type : uint8_t
		{
			None = 0,
			Link = 1,
			Floor = 2,
			Shoot = 3,
			Return = 4,
			ReturnF = 5,
			Destroy = 6,
		};

		Type type;
		// Kept in 16 bits: procedure numbers go up to 999, and a cut number
		// would start the wrong procedure.
		uint16_t proc_id;
		uint8_t x, y;
	};

	struct Teleport
	{
		uint16_t from_x, from_y;
		uint16_t to_x, to_y; // below 64: a cell; 64 and above: 1/256 cell
		float angle;
	};

	uint32_t number = 0;

	std::vector<Wall> static_walls;
	std::vector<Wall> dynamic_walls;
	std::vector<StaticModel> static_models;
	std::vector<Item> items;
	std::vector<Monster> monsters;
	std::vector<Light> lights;

	std::vector<ModelDescription> models_description;
	std::vector<Model> models;

	std::vector<uint16_t> stopani_commands; // N: level object kind N - 33 starts stopped

	std::vector<Message> messages;
	std::vector<Procedure> procedures;
	std::vector<Link> links;
	std::vector<Teleport> teleports;

	char map_name[64] = {};
	char sky_texture_name[64] = {};

	SoundDescription map_sounds[c_map_sounds_count] = {};
	SoundDescription ambient_sounds[c_map_sounds_count] = {};

	IndexElement map_index[c_size * c_size] = {};
	WallTextureDescription walls_textures[c_max_walls_textures] = {};

	uint8_t floor_textures[c_size * c_size] = {};
	uint8_t ceiling_textures[c_size * c_size] = {};
	uint8_t ambient_lightmap[c_size * c_size] = {};
	uint8_t ambient_sound_map[c_size * c_size] = {};
	uint8_t lightmap[c_lightmap_size * c_lightmap_size] = {}; // 256 * r + c covers x from c / 4, y from r / 4
	uint8_t floor_textures_data[c_floors_textures_count][c_floor_texture_size * c_floor_texture_size] = {};
};

using MapDataPtr = std::shared_ptr<MapData>;
using MapDataConstPtr = std::shared_ptr<const MapData>;

} // namespace Varkhold
