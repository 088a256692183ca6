/*
 * Fills a GameResources by hand for the server tests: two body descriptions with matching animated
 * models, eight identical weapons, two rocket kinds and one item per code. Descriptions and models
 * are appended in pairs, so the same index finds both.
 */
#include "test_resources.h"

#include <cstring>

namespace Varkhold::ServerTest
{

namespace
{

Model MakeBodyModel(float z_min, float z_max)
{
	Model model;
	// Animation ids: 2 idle (4 frames), 0 walk (8 frames), 6 melee (5), 14 dying (10), 5 remote attack (10).
	model.animations = {{2, 0, 4}, {0, 4, 8}, {6, 12, 5}, {14, 17, 10}, {5, 27, 10}};
	model.frames_count = 37;
	model.z_min = z_min;
	model.z_max = z_max;
	return model;
}

} // namespace

std::shared_ptr<GameResources> MakeTestResources()
{
	auto resources = std::make_shared<GameResources>();

	MonsterDescription player{};
	player.radius = 0.234375f;
	player.life = 100;
	MonsterDescription monster{};
	monster.radius = 0.3f;
	monster.attack_radius = 0.5f;
	monster.speed = 10;
	monster.rotation_speed = 3;
	monster.life = c_test_monster_life;
	monster.remote_attack_rocket = -1;
	// Index 0 is the player and index 1 the monster; the player's radius is what the shot tests
	// subtract from its position.
	resources->monsters_description = {player, monster};
	resources->monsters_models = {MakeBodyModel(0.0f, 0.9f), MakeBodyModel(0.0f, 1.2f)};

	for (int i = 0; i < 8; ++i)
	{
		WeaponDescription weapon{};
		weapon.rocket_type = 0;
		// Every weapon gets the same reload time, ammunition and shot count, so a test may use any
		// of the eight.
		weapon.reload_time = 64; // 0.5 s
		weapon.y_shift = 0;
		weapon.ammo_per_item_unit = 5;
		weapon.max_ammo = 100;
		weapon.initial_ammo = 20;
		weapon.shots_per_fire = 1;
		resources->weapons_description.push_back(weapon);
		Model weapon_model;
		weapon_model.animations = {{0, 0, 6}, {1, 6, 9}};
		resources->weapons_models.push_back(weapon_model);
	}

	RocketDescription bullet{};
	bullet.impact_kind = 1;
	RocketDescription rocket{};
	std::strcpy(rocket.model_file_name, "ROCKET.3O");
	resources->rockets_description = {bullet, rocket};
	// Two empty models, one per rocket description.
	resources->rockets_models.resize(2);

	const int32_t codes[c_test_items_count] = {2, 23, 102, 120, 124, 128, 131, 99};
	for (const int32_t code : codes)
	{
		ModelDescription item{};
		item.radius = 0.2f;
		item.params[2] = code;
		resources->items_description.push_back(item);
		// An empty model per item keeps both lists the same length, in the order of TestItem.
		resources->items_models.emplace_back();
	}
	return resources;
}

} // namespace Varkhold::ServerTest
