#pragma once

#include "resources/game_resources.h"

#include <memory>

namespace Varkhold::ServerTest
{

// Item codes of the hand-made item list, one per pickup band.
enum TestItem : uint8_t
{
	c_item_weapon2 = 0,     // code 2: weapon 1
	c_item_ammo2x3 = 1,     // code 23: three units of weapon 1 ammunition
	c_item_small_health = 2, // 102
	c_item_big_health = 3,  // 120
	c_item_armor = 4,       // 124
	c_item_big_armor = 5,   // 128
	c_item_invisibility = 6, // 131
	c_item_unknown = 7,     // 99
	c_test_items_count = 8,
};

constexpr int32_t c_test_monster_life = 60;

// Game resources made by hand: a player model with idle, walk and dying
// animations, one monster type, eight weapons and one item per pickup band.
std::shared_ptr<GameResources> MakeTestResources();

} // namespace Varkhold::ServerTest
