/*
 * Builds the client's level state from the map data and advances its visual parts. The constructor
 * copies dynamic walls, static models and items from the map data. Tick derives the step dt and
 * the time since map start, then runs one update per table: animation frames come from each
 * record's age, sprite effects, gibs and body parts move under gravity and bounce, and short-lived
 * records are removed past their age limit. Removal is unordered, so record order is not kept
 * across ticks.
 */
#include "client/map_state.h"

#include "resources/game_resources.h"
#include "resources/map_data.h"

#include "common/math_utils.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// Sprites and sprite effects run at 15 frames per second; items, rockets and body parts at 20.
constexpr float c_sprites_frames_per_second = 15.0f;
constexpr float c_models_frames_per_second = 20.0f;
constexpr float c_sprite_effect_gravity = 5.0f;
constexpr float c_gib_gravity = 5.0f;
constexpr float c_body_part_gravity = 9.8f;
constexpr float c_sprite_effect_max_age = 10.0f;
constexpr float c_gib_max_age = 8.0f;
constexpr float c_body_part_max_age = 20.0f;
constexpr float c_light_flash_max_age = 0.4f;
constexpr float c_fullscreen_blend_max_age = 4.0f;
// Item types that TickDynamicItems animates specially: mines blink, backpacks turn.
constexpr uint8_t c_mine_item_type = 30;
constexpr uint8_t c_backpack_item_type = 0;

// Halves away from zero.
int64_t Nearest(float x)
{
	return int64_t(std::round(x));
}

// Wraps a frame into 0 to frame_count - 1, negatives included: FrameModulo(-1, 4) gives -1 % 4 =
// -1, plus 4 is 3. A count of zero yields 0 instead of dividing by zero.
uint32_t FrameModulo(int64_t frame, uint32_t frame_count)
{
	if (frame_count == 0)
		return 0;
	const int64_t f = frame % int64_t(frame_count);
	return uint32_t(f < 0 ? f + frame_count : f);
}

// Unordered removal: the last element takes the freed place.
template <typename T, typename Predicate>
void RemoveAndUpdate(std::vector<T>& v, Predicate&& update_and_check_remove)
{
	// i advances only when the element stays, because the last element moved into a freed place
	// must be checked too.
	for (size_t i = 0; i < v.size();)
	{
		if (update_and_check_remove(v[i]))
		{
			if (i + 1 != v.size())
				v[i] = v.back();
			v.pop_back();
		}
		else
			++i;
	}
}

} // namespace

MapState::MapState(std::shared_ptr<const MapData> map_data, std::shared_ptr<const GameResources> game_resources, Time map_start_time)
	: map_data_(std::move(map_data))
	, game_resources_(std::move(game_resources))
	, map_start_time_(map_start_time)
	, current_time_(map_start_time)
	, random_generator_(0)
{
	dynamic_walls_.reserve(map_data_->dynamic_walls.size());
	for (const MapData::Wall& in_wall : map_data_->dynamic_walls)
	{
		DynamicWall wall;
		wall.vert_pos[0] = Vec2(in_wall.x0, in_wall.y0);
		wall.vert_pos[1] = Vec2(in_wall.x1, in_wall.y1);
		wall.texture_id = in_wall.texture_id;
		// Walls, models and items start at height 0 until the server sends their states.
		wall.z = 0.0f;
		dynamic_walls_.push_back(wall);
	}

	static_models_.reserve(map_data_->static_models.size());
	for (const MapData::StaticModel& in_model : map_data_->static_models)
	{
		StaticModel model;
		model.pos = Vec3(in_model.x, in_model.y, 0.0f);
		model.angle = in_model.angle;
		model.model_id = in_model.model_id;
		static_models_.push_back(model);
	}

	items_.reserve(map_data_->items.size());
	for (const MapData::Item& in_item : map_data_->items)
	{
		Item item;
		item.pos = Vec3(in_item.x, in_item.y, 0.0f);
		item.angle = in_item.angle;
		item.item_id = in_item.item_id;
		items_.push_back(item);
	}
}

float MapState::GetSpritesFrame() const
{
	// For example 2 s after the map start gives 30.0; the value is not wrapped to any sprite's
	// frame count here.
	return (current_time_ - map_start_time_).ToSeconds() * c_sprites_frames_per_second;
}

void MapState::GetFullscreenBlend(float out_color[3], float& out_alpha) const
{
	out_color[0] = out_color[1] = out_color[2] = 0.0f;
	float sum = 0.0f;
	for (const FullscreenBlendEffect& effect : fullscreen_blend_effects_)
	{
		// Strength decays with age: intensity 1 falls to exp(-2.5), about 0.08, after one second.
		const float a = std::max(0.0f, std::exp(-2.5f * Age(effect.birth_time)) * effect.intensity);
		// Palette entries are three bytes each, so color_index picks bytes 3 * index to 3 * index
		// + 2.
		const uint8_t* const color = game_resources_->palette.data() + 3u * effect.color_index;
		for (unsigned j = 0; j < 3; ++j)
			out_color[j] += a * float(color[j]) / 255.0f;
		sum += a;
	}

	// Dividing by the summed strength makes the colour a weighted mean; the sum, capped at 0.8, is
	// the alpha, and no effects give black with alpha 0.
	if (sum > 0.0f)
	{
		for (unsigned j = 0; j < 3; ++j)
			out_color[j] /= sum;
		out_alpha = std::min(sum, 0.8f);
	}
	else
		out_alpha = 0.0f;
}

float MapState::Age(Time birth_time) const
{
	return (current_time_ - birth_time).ToSeconds();
}

void MapState::Tick(Time current_time)
{
	// current_time_ starts at map_start_time, so the first Tick's dt covers all time since the map
	// start.
	const float dt = (current_time - current_time_).ToSeconds();
	current_time_ = current_time;
	const float time_since_start = Age(map_start_time_);

	TickItems(time_since_start);
	TickSpriteEffects(dt);
	TickGibs(dt);
	TickMonstersBodyParts(dt);
	TickRockets();
	TickDynamicItems();
	TickLightFlashes();
	TickModelLightSources();
	TickFullscreenBlendEffects();
}

void MapState::TickItems(float time_since_start)
{
	// All items animate in step.
	const int64_t frame = Nearest(time_since_start * c_models_frames_per_second);
	for (Item& item : items_)
	{
		// An item id past the loaded item models gets frame 0 instead of indexing out of the
		// table.
		if (item.item_id < game_resources_->items_models.size())
			item.animation_frame = int32_t(FrameModulo(frame, game_resources_->items_models[item.item_id].frames_count));
		else
			item.animation_frame = 0;
	}
}

void MapState::TickSpriteEffects(float dt)
{
	RemoveAndUpdate(sprite_effects_, [&](SpriteEffect& effect)
	{
		const SpriteEffectDescription& description = game_resources_->sprites_effects_description[effect.effect_id];
		const uint32_t frame_count = game_resources_->sprites[game_resources_->effects_sprites[effect.effect_id]].frames_count;
		const float age = Age(effect.birth_time);
		const float frame = age * c_sprites_frames_per_second;
		effect.frame = frame;

		// Gravity lowers the vertical speed by 5 per second, then the position moves by the new
		// speed.
		if (description.gravity)
			effect.speed.z -= c_sprite_effect_gravity * dt;
		effect.pos += effect.speed * dt;

		// A bouncing effect is put back on the floor with half its vertical speed reversed and
		// half its horizontal speed; after that, a looped effect survives only while its vertical
		// speed is at least 0.2 in size, and any other effect below the floor is removed.
		if (effect.pos.z < 0.0f)
		{
			if (description.bounce)
			{
				effect.pos.z = 0.0f;
				effect.speed.z = -0.5f * effect.speed.z;
				effect.speed.x *= 0.5f;
				effect.speed.y *= 0.5f;
			}
			if (!(description.looped && std::abs(effect.speed.z) >= 0.2f))
				return true;
		}
		else if (!description.looped && frame >= float(frame_count))
			return true;

		if (age > c_sprite_effect_max_age)
			return true;
		// The stored frame wraps into the sprite's frames: age 1 s is frame 15, which with 4
		// frames gives 3.
		effect.frame = frame_count == 0 ? 0.0f : std::fmod(frame, float(frame_count));
		return false;
	});
}

void MapState::TickGibs(float dt)
{
	RemoveAndUpdate(gibs_, [&](Gib& gib)
	{
		gib.speed.z -= c_gib_gravity * dt;
		gib.pos += gib.speed * dt;
		// Each floor hit reflects half the vertical speed and halves the horizontal speed, so
		// bounces shrink.
		if (gib.pos.z < 0.0f)
		{
			gib.pos.z = 0.0f;
			gib.speed.z = -0.5f * gib.speed.z;
			gib.speed.x *= 0.5f;
			gib.speed.y *= 0.5f;
		}

		const float age = Age(gib.birth_time);
		// A resting gib keeps its angles.
		if (gib.pos.z >= 0.2f || std::abs(gib.speed.z) >= 0.3f)
		{
			// angle1 and angle2 grow at 7 and 5 per second of age, offset by the gib's own phase.
			const float w = gib.phase + age;
			gib.angle1 = 7.0f * w;
			gib.angle2 = 5.0f * w;
		}
		return age > c_gib_max_age;
	});
}

void MapState::TickMonstersBodyParts(float dt)
{
	RemoveAndUpdate(monsters_body_parts_, [&](MonsterBodyPart& part)
	{
		const float age = Age(part.birth_time);
		if (age > c_body_part_max_age)
			return true;

		// Type and part were checked at birth.
		const Submodel& submodel = game_resources_->monsters_models[part.monster_type].submodels[part.part_id];
		if (submodel.animations.size() < 2)
		{
			part.animation = 0;
			part.animation_frame = 0;
		}
		else
		{
			// Plays the first animation once, then holds the second's last frame: with 10 and 5
			// frames, age 0.4 s gives u 8 (animation 0, frame 8) and age 1 s gives u 20 (animation
			// 1, min(10, 4) = frame 4).
			const int64_t u = Nearest(age * c_models_frames_per_second);
			const uint32_t first_count = submodel.animations[0].frames_count;
			const uint32_t second_count = submodel.animations[1].frames_count;
			if (u < int64_t(first_count))
			{
				part.animation = 0;
				part.animation_frame = uint32_t(u);
			}
			else
			{
				part.animation = 1;
				part.animation_frame = second_count == 0
					? 0u
					: uint32_t(std::min(u - int64_t(first_count), int64_t(second_count) - 1));
			}
		}

		part.speed.z -= c_body_part_gravity * dt;
		part.pos += part.speed * dt;
		if (part.pos.z < 0.0f)
		{
			part.pos.z = 0.0f;
			part.speed.x *= 0.8f;
			part.speed.y *= 0.8f;
			// On the floor a part keeps 0.8 of its speed in every axis and bounces upward.
			part.speed.z = std::abs(part.speed.z) * 0.8f;
		}
		// 0.0025 is 0.05 squared: slower horizontal motion stops, so parts come to rest rather
		// than creep.
		if (part.speed.x * part.speed.x + part.speed.y * part.speed.y < 0.0025f)
			part.speed.x = part.speed.y = 0.0f;
		return false;
	});
}

void MapState::TickRockets()
{
	for (auto& [id, rocket] : rockets_)
	{
		// The type was checked at birth.
		const uint32_t frame_count = game_resources_->rockets_models[rocket.rocket_id].frames_count;
		// A rocket's model loops from its birth at 20 frames per second.
		rocket.frame = FrameModulo(Nearest(Age(rocket.start_time) * c_models_frames_per_second), frame_count);
	}
}

void MapState::TickDynamicItems()
{
	for (auto& [id, item] : dynamic_items_)
	{
		const float age = Age(item.birth_time);
		const int64_t g = Nearest(age * c_models_frames_per_second);
		const uint32_t frame_count = item.item_type_id < game_resources_->items_models.size()
			? game_resources_->items_models[item.item_type_id].frames_count
			: 0u;
		item.frame = FrameModulo(g, frame_count);

		// Angle and blink are recomputed from age each tick, so only mines and backpacks get other
		// values.
		item.angle = 0.0f;
		item.blink = false;
		// A mine blinks after 1.5 s, 10 frames on and 10 off: g 10 to 19 gives (g / 10) & 1 = 1. A
		// backpack turns by c_pi per second of age.
		if (item.item_type_id == c_mine_item_type)
			item.blink = age > 1.5f && ((g / 10) & 1) != 0;
		else if (item.item_type_id == c_backpack_item_type)
			item.angle = c_pi * age;
	}
}

void MapState::TickLightFlashes()
{
	RemoveAndUpdate(light_flashes_, [&](LightFlash& flash)
	{
		const float age = Age(flash.birth_time);
		if (age > c_light_flash_max_age)
			return true;
		// Rises to 1 at 0.2 s and falls back to 0.
		const float x = 5.0f * (age < 0.2f ? age : 0.4f - age);
		// Age 0.1 s gives x 0.5 and intensity 0.25; age 0.3 s gives the same.
		flash.intensity = x * x;
		return false;
	});
}

void MapState::TickModelLightSources()
{
	// Each light is keyed by its static model's index and copies that model's current angle.
	for (auto& [index, light] : model_light_sources_)
		light.angle = static_models_[index].angle; // The index was checked at birth.
}

void MapState::TickFullscreenBlendEffects()
{
	// Blend effects are removed only here, after 4 seconds; GetFullscreenBlend does their fading.
	RemoveAndUpdate(fullscreen_blend_effects_, [&](const FullscreenBlendEffect& effect)
	{
		return Age(effect.birth_time) > c_fullscreen_blend_max_age;
	});
}

} // namespace Varkhold
