// What the lighting passes draw, built on the CPU: wall strips, shadow lines and the frame's lights.

#include "render_gl/map_lighting_gl.h"

#include "common/math_utils.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// Scaling by 126.5 makes a unit normal truncate to at most 126 in magnitude, inside the int8
// range.
constexpr float c_normal_scale = 126.5f;
constexpr uint8_t c_last_shadow_casting_texture = 86;
// Every frame light gets this max_light_level.
constexpr float c_frame_lights_max_level = 128.0f;

int16_t ToFixed(float cells)
{
	// Level coordinates are 0 to 64 cells; clamped so that odd values cannot wrap.
	return int16_t(std::clamp(cells * 256.0f, -32768.0f, 32767.0f));
}

bool HasTexture(const MapData& map, uint8_t texture_id)
{
	return texture_id < MapData::c_max_walls_textures && map.walls_textures[texture_id].file_path[0] != '\0';
}

// The side spans from its slot's column to the next column in the same row: slot 70 gives (6, 1)
// to (7, 1). Both vertices share the normal, which is negated for a back side.
void AppendWallSide(const MapData::Wall& wall, uint32_t slot, bool back, std::vector<WallLightmapVertex>& out)
{
	WallLightmapVertex v[2]{};
	v[0].pos[0] = ToFixed(wall.x0), v[0].pos[1] = ToFixed(wall.y0);
	v[1].pos[0] = ToFixed(wall.x1), v[1].pos[1] = ToFixed(wall.y1);
	GetWallLightmapSlot(slot, v[0].lightmap_coord);
	v[1].lightmap_coord[0] = uint8_t(v[0].lightmap_coord[0] + 1);
	v[1].lightmap_coord[1] = v[0].lightmap_coord[1];
	MakeWallNormal(v[0].pos[0], v[0].pos[1], v[1].pos[0], v[1].pos[1], v[0].normal);
	if (back)
		v[0].normal[0] = int8_t(-v[0].normal[0]), v[0].normal[1] = int8_t(-v[0].normal[1]);
	v[1].normal[0] = v[0].normal[0], v[1].normal[1] = v[0].normal[1];
	out.push_back(v[0]);
	out.push_back(v[1]);
}

MapData::Light MakeLight(const Vec2& pos, float inner, float outer, float power)
{
	return MapData::Light{pos.x, pos.y, inner, outer, power, c_frame_lights_max_level};
}

} // namespace

// Slot 130 is (2, 2); slot 5000 clamps to 4095, which is (63, 63).
void GetWallLightmapSlot(uint32_t k, uint8_t out[2])
{
	k = std::min(k, c_walls_lightmap_columns * c_walls_lightmap_rows - 1);
	out[0] = uint8_t(k % c_walls_lightmap_columns);
	out[1] = uint8_t(k / c_walls_lightmap_columns);
}

// (dx, dy) turned a quarter turn: a wall from (0, 0) to (256, 0) gives (0, 1), stored as (0, 126).
// A zero-length wall keeps (0, 0).
void MakeWallNormal(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int8_t out[2])
{
	Vec2 normal(float(y0 - y1), float(x1 - x0));
	const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
	if (length > 0.0f)
		normal = Vec2(normal.x / length, normal.y / length);
	out[0] = int8_t(normal.x * c_normal_scale);
	out[1] = int8_t(normal.y * c_normal_scale);
}

// Static front sides come first, with static wall i at vertices 2i and 2i + 1. Back sides for
// walls whose texture has flags[1] set reuse slot i. Dynamic wall j takes slot static count + j
// and four vertices from out_first_dynamic_vertex + 4j, the layout that Update and RelightWall
// index.
std::vector<WallLightmapVertex> BuildWallsLightmapVertices(const MapData& map, uint32_t& out_first_dynamic_vertex)
{
	std::vector<WallLightmapVertex> vertices;
	const uint32_t static_count = uint32_t(map.static_walls.size());
	for (uint32_t i = 0; i < static_count; ++i)
		AppendWallSide(map.static_walls[i], i, false, vertices);
	for (uint32_t i = 0; i < static_count; ++i)
	{
		const uint8_t id = map.static_walls[i].texture_id;
		if (id < MapData::c_max_walls_textures && map.walls_textures[id].flags[1])
			AppendWallSide(map.static_walls[i], i, true, vertices);
	}
	out_first_dynamic_vertex = uint32_t(vertices.size());
	for (uint32_t j = 0; j < map.dynamic_walls.size(); ++j)
	{
		AppendWallSide(map.dynamic_walls[j], static_count + j, false, vertices);
		AppendWallSide(map.dynamic_walls[j], static_count + j, true, vertices);
	}
	return vertices;
}

// Places three lights along angle less a quarter turn, with g = radius / 12 doubling each time.
// Radius 12 gives lights 2, 4 and 8 cells out, with outer radii 1.25, 2.5 and 5 and inner radii
// half of those.
void ModelLightSourceToLights(const MapState::ModelLightSource& source, MapData::Light out[3])
{
	const float theta = source.angle - c_pi * 0.5f;
	for (uint32_t i = 0; i < 3; ++i)
	{
		const float g = source.radius / 12.0f * float(1u << i);
		const Vec2 pos(source.pos.x + 2.0f * g * std::cos(theta), source.pos.y + 2.0f * g * std::sin(theta));
		out[i] = MakeLight(pos, 1.25f * g / 2.0f, 1.25f * g, 4.0f * source.brightness);
	}
}

// out is cleared, then refilled in this order: glowing rockets, flashes, light sources, then three
// lights per model light source.
void CollectFrameLights(const MapState& map_state, const GameResources& resources, std::vector<MapData::Light>& out)
{
	out.clear();
	for (const auto& [id, rocket] : map_state.GetRockets())
		if (rocket.rocket_id < resources.rockets_description.size() &&
			resources.rockets_description[rocket.rocket_id].light_source)
			out.push_back(MakeLight(Vec2(rocket.pos.x, rocket.pos.y), 0.5f, 1.0f, 64.0f));
	for (const MapState::LightFlash& flash : map_state.GetLightFlashes())
	{
		// Intensity 1 gives radius 1.7 and power 48; intensity 0 gives radius 0.68 and power 0.
		const float f = (0.6f * flash.intensity + 0.4f) * 1.7f;
		out.push_back(MakeLight(flash.pos, f / 2.0f, f, 48.0f * flash.intensity));
	}
	for (const auto& [id, source] : map_state.GetLightSources())
		out.push_back(MakeLight(source.pos, source.radius / 4.0f, source.radius, 4.0f * source.brightness));
	for (const auto& [index, source] : map_state.GetModelLightSources())
	{
		MapData::Light lights[3];
		ModelLightSourceToLights(source, lights);
		out.insert(out.end(), std::begin(lights), std::end(lights));
	}
}

// Four int16 per wall, forming two (x, y) vertices, matching the 4-byte stride that
// DrawStaticLights sets.
std::vector<int16_t> BuildShadowLines(const MapData& map)
{
	std::vector<int16_t> lines;
	for (const MapData::Wall& wall : map.static_walls)
		if (wall.texture_id <= c_last_shadow_casting_texture && HasTexture(map, wall.texture_id))
			for (const float value : {wall.x0, wall.y0, wall.x1, wall.y1})
				lines.push_back(ToFixed(value));
	return lines;
}

} // namespace Varkhold
