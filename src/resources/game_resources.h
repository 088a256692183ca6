#pragma once

#include "resources/model.h"
#include "resources/palette.h"
#include "resources/sprite.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold
{

class Vfs;

constexpr uint32_t c_max_global_sounds = 80;

struct SoundDescription
{
	char file_name[64]; // empty: no sound
	uint8_t volume; // 128 normal
};

// [3D_OBJECTS]: items and other global objects.
struct ModelDescription
{
	char file_name[20]; // under "MODELS/"
	char animation_file_name[20]; // under "ANI/", may be empty
	float radius;
	bool cast_shadow;
	// The first is the BMP sprite number + 1 for sprite objects, the third the item code.
	int32_t params[5];
	// The 9th and the 8th value of the line, in this order.
	uint32_t closing_params[2];
};

// [MONSTERS]; entry 0 is the player's.
struct MonsterDescription
{
	char model_file_name[20]; // under "CARACTER/"
	float radius; // cells
	float attack_radius; // cells
	int32_t speed; // a walking monster moves 0.1 * speed cells per second
	int32_t rotation_speed; // radians per second
	int32_t life;
	int32_t extra_param0;
	int32_t remote_attack_rocket; // index into the rockets list
	int32_t extra_param1;
};

// [BLOWS]
struct SpriteEffectDescription
{
	char sprite_file_name[20];
	int32_t param;
	bool half_size; // a sprite pixel is 1/256 cell instead of 1/128
	bool second_flag;
	bool looped;
	bool gravity;
	bool bounce;
	bool fullbright;
};

// [BMP_OBJECTS]: flat sprite objects.
struct BmpObjectDescription
{
	char sprite_file_name[20];
	bool first_flag;
	bool second_flag;
	bool half_size;
};

// [WEAPONS]
struct WeaponDescription
{
	char model_file_name[20]; // under "MODELS/"
	char animation_file_name[20]; // at rest, under "ANI/WEAPON/"
	char shoot_animation_file_name[20]; // under "ANI/WEAPON/"
	int32_t rocket_type; // index into the rockets list
	int32_t reload_time; // 1/128 s
	int32_t extra_param;
	int32_t y_shift; // how far below the eye the shots start, 1/2048 cell
	int32_t ammo_per_item_unit;
	int32_t max_ammo;
	int32_t initial_ammo; // comes with the weapon itself
	int32_t shots_per_fire;
};

// [ROCKETS]: rockets and instant shots.
struct RocketDescription
{
	char model_file_name[20]; // empty for a shot without a flying body
	char animation_file_name[20];
	int32_t impact_kind; // 1 to 4
	int32_t gravity;
	float float_param; // file value / 256
	int32_t int_params[2];
	bool velocity_along_direction;
	bool fullbright;
	bool light_source;
	bool fourth_flag;
	bool fifth_flag;
	bool fast; // fired at speed 20 instead of 10
	int32_t trail_effect; // 0: none
};

// [GIBS]
struct GibDescription
{
	char model_file_name[20]; // under "MODELS/"
	uint8_t sfx_number;
};

// Everything the description file "DRASK.INF" names, loaded once and shared read-only.
struct GameResources
{
	std::shared_ptr<Vfs> vfs;
	Palette palette;

	std::vector<ModelDescription> items_description;
	std::vector<Model> items_models;

	std::vector<MonsterDescription> monsters_description;
	std::vector<Model> monsters_models;

	std::vector<SpriteEffectDescription> sprites_effects_description;
	std::vector<uint32_t> effects_sprites; // per description: its index into `sprites`

	std::vector<BmpObjectDescription> bmp_objects_description;
	std::vector<uint32_t> bmp_objects_sprites; // per description: its index into `sprites`

	// Each sprite file once, shared by every record that names it; a file that
	// could not be loaded is an empty sprite.
	std::vector<Sprite> sprites;

	std::vector<WeaponDescription> weapons_description;
	std::vector<Model> weapons_models;

	std::vector<RocketDescription> rockets_description;
	std::vector<Model> rockets_models; // empty models for rockets without a model name

	std::vector<GibDescription> gibs_description;
	std::vector<Model> gibs_models; // empty models for gibs without a name

	SoundDescription sounds[c_max_global_sounds];
};

using GameResourcesConstPtr = std::shared_ptr<const GameResources>;

// Loads the palette, "DRASK.INF" and every model and sprite it names.
// A missing or empty "DRASK.INF" is fatal.
GameResourcesConstPtr LoadGameResources(std::shared_ptr<Vfs> vfs);

} // namespace Varkhold
