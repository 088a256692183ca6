/*
 * Builds small in-memory game resources and a map whose counts are known exactly. Client tests can
 * then check frame and animation handling against fixed numbers. MakeModel and MakeSprite set only
 * the fields these tests need. Every list is filled by push_back or resize, so indices follow
 * insertion order.
 */
#include "test_data.h"

#include <cstdio>

namespace Varkhold::ClientTests
{

namespace
{

// Only frames_count and animations are set; the rest keep their defaults.
Model MakeModel(uint32_t frames, std::vector<ModelAnimation> animations = {})
{
	Model model;
	model.frames_count = frames;
	model.animations = std::move(animations);
	return model;
}

// Frames are 1 by 1 with one zero byte each, so data.size() equals frames. Zero frames give empty
// data.
Sprite MakeSprite(uint32_t frames)
{
	Sprite sprite;
	sprite.frame_width = sprite.frame_height = 1;
	sprite.frames_count = frames;
	sprite.data.assign(frames, 0);
	return sprite;
}

} // namespace

std::shared_ptr<GameResources> MakeTestResources(const TestResourcesParams& params)
{
	auto resources = std::make_shared<GameResources>();
	// Palette entry i is the RGB triple (i, 255 - i, 0), stored at i * 3. For example, index 10
	// gives 10, 245, 0, so no two entries match.
	for (unsigned i = 0; i < 256; ++i)
	{
		resources->palette[i * 3 + 0] = uint8_t(i);
		resources->palette[i * 3 + 1] = uint8_t(255 - i);
		resources->palette[i * 3 + 2] = 0;
	}

	// Item models: 0 backpack (10 frames), 1 to 29 plain (4 frames), 30 mine (2 frames), 31 no frames.
	for (unsigned i = 0; i < 32; ++i)
		resources->items_models.push_back(MakeModel(i == 0 ? 10 : i == 30 ? 2 : i == 31 ? 0 : 4));
	// Item descriptions: item 0 gives weapon 3 (code 3), item 1 is no weapon (code 0), item 2 code 9.
	for (const int32_t code : {3, 0, 9, 1})
	{
		ModelDescription description{};
		// The code sits in params[2]. The fourth description has code 1.
		description.params[2] = code;
		resources->items_description.push_back(description);
	}

	// Monsters: 0 the player, 1 a monster with two gib parts; animations 0 (5 frames) and 1 (3 frames).
	for (unsigned i = 0; i < 2; ++i)
	{
		// The animations cover frames 0 to 4 and 5 to 7, exactly the model's 8 frames.
		Model model = MakeModel(8, {{0, 0, 5}, {1, 5, 3}});
		Submodel with_two_animations;
		// Again the animation lengths sum to the frame count: 4 + 3 = 7.
		with_two_animations.frames_count = 7;
		with_two_animations.animations = {{0, 0, 4}, {1, 4, 3}};
		Submodel without_frames;
		model.submodels = {with_two_animations, without_frames};
		resources->monsters_models.push_back(model);
		resources->monsters_description.push_back(MonsterDescription{});
	}

	for (unsigned i = 0; i < params.sprite_effects; ++i)
	{
		SpriteEffectDescription description{};
		// With the default 16 effects: effect 2 loops, effect 3 loops with gravity, effect 4 has
		// gravity and bounce, and the rest have none of these.
		description.looped = i == 2 || i == 3;
		description.gravity = i == 3 || i == 4;
		description.bounce = i == 4;
		resources->sprites_effects_description.push_back(description);
		// Stores the index of the sprite about to be pushed, so each effect refers to its own
		// sprite.
		resources->effects_sprites.push_back(uint32_t(resources->sprites.size()));
		// Effect 3 gets a sprite with 0 frames; every other effect gets 6.
		resources->sprites.push_back(MakeSprite(i == 3 ? 0 : 6));
	}

	// Rockets: 0 with 4 frames, 1 without frames.
	resources->rockets_models = {MakeModel(4), MakeModel(0)};
	// Descriptions are resized to match the two rocket models.
	resources->rockets_description.resize(2);

	for (unsigned i = 0; i < params.gibs; ++i)
		resources->gibs_models.push_back(MakeModel(1));
	// Gib descriptions follow params.gibs, so models and descriptions stay the same length.
	resources->gibs_description.resize(params.gibs);

	for (unsigned i = 0; i < 8; ++i)
		resources->weapons_models.push_back(MakeModel(4, {{0, 0, 2}, {1, 2, 2}}));
	resources->weapons_description.resize(8);
	return resources;
}

MapData::Wall MakeWall(Vec2 v0, Vec2 v1, uint8_t texture_id)
{
	MapData::Wall wall{};
	wall.x0 = v0.x;
	wall.y0 = v0.y;
	wall.x1 = v1.x;
	wall.y1 = v1.y;
	wall.texture_id = texture_id;
	return wall;
}

std::shared_ptr<MapData> MakeTestMapData()
{
	auto map_data = std::make_shared<MapData>();
	map_data->number = 3;
	// Static walls are 2 units long and dynamic walls 1 unit long. The four texture ids are
	// distinct.
	map_data->static_walls = {MakeWall({10, 20}, {12, 20}, 1), MakeWall({10, 30}, {12, 30}, 2)};
	map_data->dynamic_walls = {MakeWall({20, 20}, {21, 20}, 3), MakeWall({20, 30}, {21, 30}, 4)};

	MapData::StaticModel model{};
	model.x = 5.5f;
	model.y = 6.5f;
	model.angle = 1.0f;
	model.model_id = 0;
	// Both models start as copies. The second is then changed to model 1 with angle 2, at the same
	// position.
	map_data->static_models = {model, model};
	map_data->static_models[1].model_id = 1;
	map_data->static_models[1].angle = 2.0f;

	// Map-local models: the first has 5 frames and the second is left default.
	map_data->models.push_back(Model{});
	map_data->models.back().frames_count = 5;
	map_data->models.push_back(Model{});
	map_data->models_description.resize(2);

	MapData::Item item{};
	item.x = 7.5f;
	item.y = 8.5f;
	item.angle = 0.5f;
	item.item_id = 1;
	map_data->items = {item, item};
	// Item model 31 has no frames in MakeTestResources.
	map_data->items[1].item_id = 31;

	MapData::Light light{};
	light.x = 30.0f;
	light.y = 30.0f;
	map_data->lights = {light};

	MapData::Message message;
	message.delay = 3.0f;
	message.texts = {{-1, 40, "Centred"}, {10, 50, "Left"}};
	map_data->messages = {message};

	// snprintf with the buffer size truncates a name that is too long and always null-terminates
	// it.
	std::snprintf(map_data->map_name, sizeof(map_data->map_name), "%s", "Test level");
	return map_data;
}

} // namespace Varkhold::ClientTests
