#pragma once

// One small scene for both map drawers: each case puts one kind of moving object
// (rockets, gibs, body parts, dynamic items, sprite objects, sprite effects) into
// an empty, dimly lit level and names the points where it must show, how bright,
// in which colour, and where it must not. The models are boxes ("arms") reaching
// from the object's origin along one axis, so a wrong rotation or frame moves the
// arm to another side; every texture and frame has a colour of its own.
//
// Palette entry i is (i, 255 - i, 0x40): a pixel's colour index is 255 r / (r + g),
// whatever light scaled it, and r / i is that light.

#include "client/map_drawers_common.h"
#include "client/map_state.h"
#include "client/movement_controller.h"
#include "common/mat.h"
#include "common/math_utils.h"
#include "common/settings.h"
#include "net/message_encoding.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Varkhold::MovingObjectsScene
{

constexpr float c_arm_length = 0.5f;
constexpr float c_arm_half_thickness = 0.08f;
constexpr float c_probe_along_arm = 0.8f * c_arm_length;
constexpr uint8_t c_level_light = 64; // a third of full light, in both renderers
constexpr uint8_t c_ambient_light = 42; // the same with dynamic lighting

// Colour indices, all in 59..196 so that a light of 1.3 saturates no channel.
constexpr uint8_t c_rocket_color = 150;
constexpr uint8_t c_gib_color = 120;
constexpr uint8_t c_part_color = 180;
constexpr uint8_t c_item_color = 90;
constexpr uint32_t c_sprite_frames = 5;
constexpr uint8_t c_sprite_first_color = 70; // frame f: 70 + 20 f
constexpr uint8_t c_sprite_color_step = 20;
constexpr uint32_t c_effect_frames = 8;
constexpr uint8_t c_effect_first_color = 70; // frame f: 70 + 15 f
constexpr uint8_t c_effect_color_step = 15;
constexpr uint32_t c_sprite_size = 32; // pixels; 1/128 unit each

constexpr uint8_t c_plain_rocket = 0;
constexpr uint8_t c_fullbright_rocket = 1;
constexpr uint8_t c_backpack = 0;
constexpr uint8_t c_mine = 30;
constexpr uint8_t c_parts_monster = 1;
constexpr uint8_t c_fullbright_effect = 0;
constexpr uint8_t c_lit_effect = 1;
constexpr uint8_t c_gibs_particles = 76; // particle kind of gib kind 0

const Vec3 c_origin(8.0f, 8.0f, 1.0f); // where the objects are
const Vec3 c_camera(8.0f, 5.0f, 2.5f); // looking at it from the south, from above

struct Box
{
	Vec3 min, max;
};

inline Box Arm(const Vec3& axis)
{
	const float t = c_arm_half_thickness;
	Box box{Vec3(-t, -t, -t), Vec3(t, t, t)};
	for (uint32_t i = 0; i < 3; ++i)
	{
		float& low = i == 0 ? box.min.x : i == 1 ? box.min.y : box.min.z;
		float& high = i == 0 ? box.max.x : i == 1 ? box.max.y : box.max.z;
		const float a = i == 0 ? axis.x : i == 1 ? axis.y : axis.z;
		if (a > 0.0f)
			low = 0.0f, high = c_arm_length;
		else if (a < 0.0f)
			low = -c_arm_length, high = 0.0f;
	}
	return box;
}

// A box per frame, drawn from both sides; one animation over all frames unless given.
inline Submodel MakeBoxes(const std::vector<Box>& frames, std::vector<ModelAnimation> animations = {})
{
	Submodel model;
	model.frames_count = uint32_t(frames.size());
	model.animations = animations.empty() ? std::vector<ModelAnimation>{{0, 0, model.frames_count}} : std::move(animations);
	for (uint16_t i = 0; i < 8; ++i)
		model.vertices.push_back({{0.5f, 0.5f}, i, 0, 255});
	static constexpr uint16_t c_faces[6][4] = {
		{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
	for (const auto& f : c_faces)
		for (const uint16_t index : {f[0], f[1], f[2], f[0], f[2], f[3], f[0], f[2], f[1], f[0], f[3], f[2]})
			model.regular_triangles_indices.push_back(index);
	for (const Box& box : frames)
	{
		for (uint32_t i = 0; i < 8; ++i)
		{
			const Vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
			model.animations_vertices.push_back(
				{{int16_t(corner.x / c_model_coord_scale), int16_t(corner.y / c_model_coord_scale),
					int16_t(corner.z / c_model_coord_scale)}});
		}
		model.frames_bounding_boxes.push_back({{box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z}});
	}
	model.z_min = frames.front().min.z;
	model.z_max = frames.front().max.z;
	return model;
}

inline Model MakeArmModel(const Vec3& axis, uint8_t color)
{
	Model model;
	static_cast<Submodel&>(model) = MakeBoxes({Arm(axis)});
	model.texture_width = 64;
	model.texture_height = 64;
	model.texture_data.assign(64 * 64, color);
	return model;
}

inline Sprite MakeSprite(uint32_t frames, uint8_t first_color, uint8_t color_step)
{
	Sprite sprite{c_sprite_size, c_sprite_size, frames, {}};
	for (uint32_t f = 0; f < frames; ++f)
		sprite.data.insert(sprite.data.end(), c_sprite_size * c_sprite_size, uint8_t(first_color + f * color_step));
	return sprite;
}

// The base resources with the scene's palette, models, sprites and descriptions.
inline std::shared_ptr<GameResources> MakeResources(const GameResources& base)
{
	auto resources = std::make_shared<GameResources>(base);
	for (uint32_t i = 0; i < 256; ++i)
	{
		resources->palette[3 * i] = uint8_t(i);
		resources->palette[3 * i + 1] = uint8_t(255 - i);
		resources->palette[3 * i + 2] = 0x40;
	}

	resources->rockets_models.assign(2, MakeArmModel(Vec3(0.0f, 1.0f, 0.0f), c_rocket_color)); // the nose along +y
	resources->rockets_description.assign(2, RocketDescription{});
	resources->rockets_description[c_fullbright_rocket].fullbright = true;

	resources->gibs_models.assign(1, MakeArmModel(Vec3(1.0f, 0.0f, 0.0f), c_gib_color));
	resources->gibs_description.assign(1, GibDescription{});

	// Parts of monster 1: sub-model 0 reaches along +x in its first animation, along -x in its second.
	Model monster = MakeArmModel(Vec3(0.0f, 0.0f, 1.0f), c_part_color);
	monster.submodels.push_back(MakeBoxes({Arm(Vec3(1.0f, 0.0f, 0.0f)), Arm(Vec3(-1.0f, 0.0f, 0.0f))}, {{0, 0, 1}, {1, 1, 1}}));
	resources->monsters_models.assign(2, monster);
	resources->monsters_description.resize(2);

	resources->items_models.assign(c_mine + 1, MakeArmModel(Vec3(0.0f, 0.0f, 1.0f), c_item_color)); // upright
	resources->items_models[c_backpack] = MakeArmModel(Vec3(1.0f, 0.0f, 0.0f), c_item_color);
	resources->items_description.assign(c_mine + 1, ModelDescription{});

	resources->sprites = {MakeSprite(c_effect_frames, c_effect_first_color, c_effect_color_step),
		MakeSprite(c_sprite_frames, c_sprite_first_color, c_sprite_color_step)};
	resources->effects_sprites.assign(2, 0); // both effects share the first sprite
	resources->sprites_effects_description.assign(2, SpriteEffectDescription{});
	resources->sprites_effects_description[c_fullbright_effect].fullbright = true;

	resources->bmp_objects_sprites.assign(1, 1);
	resources->bmp_objects_description.assign(1, BmpObjectDescription{});
	return resources;
}

constexpr float c_sprite_lift = 0.75f; // the sprite objects' lower edge above the floor
const Vec2 c_sprite_objects[2] = {Vec2(7.5f, 8.0f), Vec2(8.5f, 8.0f)};

// No floor, ceiling, wall or sky: only the objects draw. Dim light everywhere.
inline std::shared_ptr<MapData> MakeMap(bool with_sprite_objects)
{
	auto map = std::make_shared<MapData>();
	std::memset(map->floor_textures, MapData::c_empty_floor_texture_id, sizeof(map->floor_textures));
	std::memset(map->ceiling_textures, MapData::c_empty_floor_texture_id, sizeof(map->ceiling_textures));
	std::memset(map->lightmap, c_level_light, sizeof(map->lightmap));
	std::memset(map->ambient_lightmap, c_ambient_light, sizeof(map->ambient_lightmap));
	std::strcpy(map->sky_texture_name, "NOSKY.CEL");
	if (with_sprite_objects)
	{
		MapData::ModelDescription description{};
		description.params[0] = 1; // BMP object 0
		description.params[1] = int32_t(c_sprite_lift * 64.0f);
		map->models_description.push_back(description);
		map->models.push_back(Model{});
		for (const Vec2& position : c_sprite_objects)
			map->static_models.push_back({position.x, position.y, 0.0f, 0, 7, 0});
	}
	return map;
}

enum class Look
{
	Empty, // nothing drawn there
	Dark, // drawn with the level's light
	Bright, // drawn at full light
};

struct Probe
{
	Vec3 point;
	Look look = Look::Empty;
	uint8_t color = 0; // palette index expected where something is drawn
	std::string what;
};

struct Case
{
	std::string name;
	bool sprite_objects = false;
	// Fills the map state (made at time 0) and says what must be seen.
	std::function<std::vector<Probe>(MapState&)> run;
};

inline Time Seconds(double s)
{
	return Time::FromSeconds(s);
}

// The arm of an object drawn there and its mirror image, which stays empty.
inline void AddArm(std::vector<Probe>& probes, const Vec3& origin, const Vec3& direction, Look look, uint8_t color,
	const std::string& what, bool mirror_empty = true)
{
	probes.push_back({origin + direction * c_probe_along_arm, look, color, what + " arm"});
	if (mirror_empty)
		probes.push_back({origin - direction * c_probe_along_arm, Look::Empty, 0, what + " mirror"});
}

inline Vec3 Horizontal(float angle)
{
	return Vec3(std::cos(angle), std::sin(angle), 0.0f);
}

inline std::vector<Case> Cases()
{
	std::vector<Case> cases;

	// Rockets: the nose (model +y) points along azimuth and elevation; one type is full bright.
	struct RocketCase
	{
		float azimuth, elevation;
		uint8_t type;
	};
	for (const RocketCase r : {RocketCase{0.0f, 0.0f, c_plain_rocket}, RocketCase{c_pi, 0.0f, c_fullbright_rocket},
			 RocketCase{c_pi * 0.5f, 0.8f, c_plain_rocket}, RocketCase{c_pi * 1.5f, -0.8f, c_fullbright_rocket}})
		cases.push_back({"rocket azimuth " + std::to_string(r.azimuth) + " elevation " + std::to_string(r.elevation), false,
			[r](MapState& state)
			{
				Messages::RocketBirth birth{};
				birth.rocket_id = 1;
				birth.position = PositionToMessagePosition(c_origin);
				birth.azimuth = AngleToMessageAngle(r.azimuth);
				birth.elevation = AngleToMessageAngle(r.elevation);
				birth.rocket_type = r.type;
				state.ProcessRocketBirth(birth);
				std::vector<Probe> probes;
				for (const auto& [id, rocket] : state.GetRockets())
				{
					const float az = rocket.angle[0], el = rocket.angle[1];
					const Vec3 nose(std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el));
					AddArm(probes, rocket.pos, nose, r.type == c_fullbright_rocket ? Look::Bright : Look::Dark,
						c_rocket_color, "rocket");
				}
				return probes;
			}});

	// Gibs: eight of kind 0; at birth they lie along +x, then they turn about x by angle 1 and about z
	// by angle 2, which keeps their model x axis horizontal.
	for (const bool turned : {false, true})
		cases.push_back({turned ? "gibs turned" : "gibs at birth", false,
			[turned](MapState& state)
			{
				Messages::ParticleEffectBirth birth{};
				birth.position = PositionToMessagePosition(c_origin);
				birth.effect = c_gibs_particles;
				state.ProcessParticleEffectBirth(birth);
				if (turned)
					state.Tick(Time()); // no time passes: the angles come from each gib's phase
				std::vector<Probe> probes;
				for (const MapState::Gib& gib : state.GetGibs())
					AddArm(probes, gib.pos, Horizontal(gib.angle2), Look::Dark, c_gib_color, "gib", !turned);
				return probes;
			}});

	// Body parts turn by their angle + pi/2, and their animation chooses the frame.
	for (const double seconds : {0.0, 0.1})
		cases.push_back({"body part after " + std::to_string(seconds) + " s", false,
			[seconds](MapState& state)
			{
				Messages::MonsterPartBirth birth{};
				birth.position = PositionToMessagePosition(c_origin);
				birth.angle = AngleToMessageAngle(c_pi * 0.5f);
				birth.monster_type = c_parts_monster;
				birth.part_id = 0;
				state.ProcessMonsterPartBirth(birth);
				if (seconds > 0.0)
					state.Tick(Seconds(seconds));
				std::vector<Probe> probes;
				for (const MapState::MonsterBodyPart& part : state.GetMonstersBodyParts())
				{
					const float side = part.animation == 0 ? 1.0f : -1.0f; // model +x, or -x in the second animation
					AddArm(probes, part.pos, Horizontal(part.angle + c_pi * 0.5f) * side, Look::Dark, c_part_color, "part");
				}
				return probes;
			}});

	// Dynamic items: a mine blinks (full bright) every other half second after 1.5 s; a backpack turns.
	struct ItemCase
	{
		uint8_t kind;
		double seconds;
		Look look;
	};
	for (const ItemCase i : {ItemCase{c_mine, 1.0, Look::Dark}, ItemCase{c_mine, 2.5, Look::Bright},
			 ItemCase{c_mine, 3.0, Look::Dark}, ItemCase{c_backpack, 0.0, Look::Dark}, ItemCase{c_backpack, 1.0, Look::Dark}})
		cases.push_back({"dynamic item " + std::to_string(i.kind) + " after " + std::to_string(i.seconds) + " s", false,
			[i](MapState& state)
			{
				Messages::DynamicItemBirth birth{};
				birth.item_id = 1;
				birth.position = PositionToMessagePosition(c_origin);
				birth.item_type_id = i.kind;
				state.ProcessDynamicItemBirth(birth);
				state.Tick(Seconds(i.seconds));
				std::vector<Probe> probes;
				for (const auto& [id, item] : state.GetDynamicItems())
					AddArm(probes, item.pos, i.kind == c_mine ? Vec3(0.0f, 0.0f, 1.0f) : Horizontal(item.angle), i.look,
						c_item_color, "item");
				return probes;
			}});

	// Sprite objects: frame = (position hash + sprites clock) mod the frame count, drawn unlit.
	for (const double seconds : {0.0, 0.21})
		cases.push_back({"sprite objects after " + std::to_string(seconds) + " s", true,
			[seconds](MapState& state)
			{
				state.Tick(Seconds(seconds));
				const int64_t clock = int64_t(state.GetSpritesFrame());
				std::vector<Probe> probes;
				for (const MapState::StaticModel& model : state.GetStaticModels())
				{
					const int64_t frame = (GetPositionHash(model) + clock) % c_sprite_frames;
					const float half_height = float(c_sprite_size) / 128.0f;
					probes.push_back({Vec3(model.pos.x, model.pos.y, c_sprite_lift + half_height), Look::Bright,
						uint8_t(c_sprite_first_color + frame * c_sprite_color_step), "sprite object"});
				}
				probes.push_back({c_origin, Look::Empty, 0, "between the sprite objects"});
				return probes;
			}});

	// Sprite effects: frame = 15 per second since birth, truncated; one lit by the level, one full bright.
	for (const double seconds : {0.0, 0.24})
		cases.push_back({"sprite effects after " + std::to_string(seconds) + " s", false,
			[seconds](MapState& state)
			{
				for (const auto& [id, x] : {std::pair{c_fullbright_effect, 7.6f}, std::pair{c_lit_effect, 8.4f}})
				{
					Messages::SpriteEffectBirth birth{};
					birth.position = PositionToMessagePosition(Vec3(x, c_origin.y, c_origin.z));
					birth.effect_id = id;
					state.ProcessSpriteEffectBirth(birth);
				}
				state.Tick(Seconds(seconds));
				std::vector<Probe> probes;
				for (const MapState::SpriteEffect& effect : state.GetSpriteEffects())
					probes.push_back({effect.pos, effect.effect_id == c_fullbright_effect ? Look::Bright : Look::Dark,
						uint8_t(c_effect_first_color + uint32_t(effect.frame) * c_effect_color_step), "sprite effect"});
				probes.push_back({c_origin, Look::Empty, 0, "between the sprite effects"});
				return probes;
			}});
	return cases;
}

// The camera of every case: at c_camera, turned to c_origin.
struct View
{
	Mat4 view_matrix; // rotation and projection
	ViewClipPlanes planes;
};

inline View MakeView(Settings& settings, uint32_t width, uint32_t height)
{
	const Vec3 d = c_origin - c_camera;
	const float pitch = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
	MovementController controller(settings, Vec3(pitch, 0.0f, 0.0f), float(width) / float(height)); // yaw 0: along +y
	View view;
	view.view_matrix = controller.GetViewRotationAndProjectionMatrix();
	controller.GetViewClipPlanes(c_camera, view.planes);
	return view;
}

struct Rgb
{
	int r = 0, g = 0, b = 0;
	bool drawn = false;
};

// A drawn frame: pixels by row from the top.
struct Picture
{
	uint32_t width = 0, height = 0;
	std::vector<Rgb> pixels;
};

// Empty when the probe holds, else what was seen.
inline std::string CheckProbe(const Picture& picture, const View& view, const Probe& probe)
{
	Mat4 translate;
	translate.Translate(Vec3(-c_camera.x, -c_camera.y, -c_camera.z));
	const Mat4 m = translate * view.view_matrix;
	const Vec3 p = probe.point * m;
	const Vec3 q = probe.point;
	const float w = q.x * m.value[3] + q.y * m.value[7] + q.z * m.value[11] + m.value[15];
	const int x = int(std::floor((p.x / w + 1.0f) * 0.5f * float(picture.width)));
	const int y = int(std::floor((1.0f - p.y / w) * 0.5f * float(picture.height)));
	std::ostringstream out;
	out << probe.what << " at screen " << x << ", " << y << ": ";
	if (!(w > 0.0f) || x < 0 || y < 0 || x >= int(picture.width) || y >= int(picture.height))
		return out.str() + "outside the picture";
	const Rgb& c = picture.pixels[size_t(y) * picture.width + size_t(x)];
	if (probe.look == Look::Empty)
		return c.drawn ? out.str() + "drawn, should be empty" : std::string();
	if (!c.drawn)
		return out.str() + "empty";
	const int index = c.r + c.g > 0 ? int(std::lround(255.0 * c.r / (c.r + c.g))) : -1;
	const float light = float(c.r) / float(probe.color);
	out << "colour " << index << " (want " << int(probe.color) << "), light " << light;
	if (std::abs(index - int(probe.color)) > 4)
		return out.str();
	if (probe.look == Look::Bright ? light < 0.8f : light > 0.55f)
		return out.str() + (probe.look == Look::Bright ? ", want full light" : ", want the level's dim light");
	return {};
}

// Every case in turn: the level is set when sprite objects come or go, each
// case gets a fresh map state, and `draw` returns its picture (and may check
// more of its own), on which the case's probes are checked.
template <typename SetMap, typename Draw>
void CheckEveryCase(const std::shared_ptr<const GameResources>& resources, const View& view, SetMap set_map, Draw draw)
{
	for (const bool sprite_objects : {false, true})
	{
		const std::shared_ptr<const MapData> map = MakeMap(sprite_objects);
		set_map(map);
		for (const Case& scene_case : Cases())
		{
			if (scene_case.sprite_objects != sprite_objects)
				continue;
			MapState state(map, resources, Time());
			const std::vector<Probe> probes = scene_case.run(state);
			ASSERT_FALSE(probes.empty()) << scene_case.name;
			const Picture picture = draw(state, scene_case.name);
			for (const Probe& probe : probes)
				EXPECT_EQ(CheckProbe(picture, view, probe), "") << scene_case.name;
		}
	}
}

} // namespace Varkhold::MovingObjectsScene
