/*
 * Builds the small hand-made level used by the server tests: a map with four object kinds and wall
 * texture flags, plus helpers that append walls, objects, monsters and spawn points to it. The
 * object kind table and the model table are filled in the same order, so index n in each matches
 * TestModel value n.
 */
#include "test_map_data.h"

namespace Varkhold::ServerTest
{

namespace
{

// Sets only the radius and three params. params[3] carries the non-zero value given to the
// breakable kind.
MapData::ModelDescription MakeDescription(float radius, int32_t kind, int32_t breakable)
{
	MapData::ModelDescription description{};
	description.radius = radius;
	description.params[2] = kind;
	description.params[3] = breakable;
	description.params[4] = 30;
	return description;
}

// One frame and the given height span; no animations are set.
Model MakeModel(float z_min, float z_max)
{
	Model model;
	model.z_min = z_min;
	model.z_max = z_max;
	model.frames_count = 1;
	return model;
}

MapData::Wall MakeWall(float x0, float y0, float x1, float y1, uint8_t texture)
{
	MapData::Wall wall{};
	wall.x0 = x0;
	wall.y0 = y0;
	wall.x1 = x1;
	wall.y1 = y1;
	wall.texture_id = texture;
	return wall;
}

} // namespace

std::shared_ptr<MapData> MakeEmptyMapData()
{
	auto map_data = std::make_shared<MapData>();
	map_data->number = 1;
	map_data->models_description = {
		MakeDescription(0.5f, 0, 0), MakeDescription(0.5f, 0, 0), MakeDescription(0.3f, 0, 3), MakeDescription(0.25f, 0, 0)};
	map_data->models = {MakeModel(0.0f, 1.8f), MakeModel(0.0f, 0.3f), MakeModel(0.0f, 0.6f), MakeModel(1.7f, 2.0f)};
	// Flag 0 is set for the walk-through texture and flag 1 for the shoot-through one.
	map_data->walls_textures[c_texture_walk_through].flags[0] = true;
	map_data->walls_textures[c_texture_shoot_through].flags[1] = true;
	return map_data;
}

void AddStaticWall(MapData& map_data, float x0, float y0, float x1, float y1, uint8_t texture)
{
	map_data.static_walls.push_back(MakeWall(x0, y0, x1, y1, texture));
}

void AddDynamicWall(MapData& map_data, float x0, float y0, float x1, float y1, uint8_t texture)
{
	map_data.dynamic_walls.push_back(MakeWall(x0, y0, x1, y1, texture));
}

void AddModel(MapData& map_data, float x, float y, uint8_t model_id, uint8_t difficulty, bool dynamic)
{
	// Placed at height 0, with the dynamic choice stored as a 0 or 1 byte.
	map_data.static_models.push_back({x, y, 0.0f, model_id, difficulty, uint8_t(dynamic ? 1 : 0)});
}

void AddMonster(MapData& map_data, float x, float y, uint8_t monster_id, uint32_t difficulty)
{
	map_data.monsters.push_back({x, y, 0.0f, monster_id, difficulty});
}

void AddSpawn(MapData& map_data, float x, float y, uint32_t number, float angle)
{
	// A spawn is stored as a monsters entry of id 0. The angle goes in the third field, and the
	// spawn number goes where a monster keeps its difficulty.
	map_data.monsters.push_back({x, y, angle, 0, number});
}

} // namespace Varkhold::ServerTest
