#pragma once

#include "resources/map_data.h"

#include <memory>

namespace Varkhold::ServerTest
{

// Level object kinds of the hand-made level.
enum TestModel : uint8_t
{
	c_model_column = 0,    // radius 0.5, 0 .. 1.8
	c_model_step = 1,      // radius 0.5, top 0.3: a low model to climb on
	c_model_breakable = 2, // radius 0.3, breakable
	c_model_lamp = 3,      // radius 0.25, hangs from 1.7 to 2.0
	c_test_models_count = 4,
};

// Wall textures: 1 solid, 2 walk-through, 3 shoot-through, 90 a two-sided door.
constexpr uint8_t c_texture_solid = 1;
constexpr uint8_t c_texture_walk_through = 2;
constexpr uint8_t c_texture_shoot_through = 3;
constexpr uint8_t c_texture_two_sided = 90;

// An empty 64 x 64 level with the object kinds and textures above and nothing placed.
std::shared_ptr<MapData> MakeEmptyMapData();

void AddStaticWall(MapData& map_data, float x0, float y0, float x1, float y1, uint8_t texture);
void AddDynamicWall(MapData& map_data, float x0, float y0, float x1, float y1, uint8_t texture);
void AddModel(MapData& map_data, float x, float y, uint8_t model_id, uint8_t difficulty = 7, bool dynamic = false);
void AddMonster(MapData& map_data, float x, float y, uint8_t monster_id, uint32_t difficulty = 7);
void AddSpawn(MapData& map_data, float x, float y, uint32_t number, float angle = 0.0f);

} // namespace Varkhold::ServerTest
