// Lighting data built on the CPU: wall strips in the walls lightmap, shadow
// lines, and the lights of one frame.

#include "client/map_state.h"
#include "common/math_utils.h"
#include "render_gl/map_lighting_gl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Varkhold
{
namespace
{

MapData::Wall Wall(float x0, float y0, float x1, float y1, uint8_t texture_id)
{
	MapData::Wall wall{};
	wall.x0 = x0, wall.y0 = y0, wall.x1 = x1, wall.y1 = y1;
	wall.texture_span = 1.0f;
	wall.texture_id = texture_id;
	return wall;
}

TEST(LightingTest, WallSlotsFillRowsOfSixtyFour)
{
	const auto slot = [](uint32_t k)
	{
		uint8_t out[2];
		GetWallLightmapSlot(k, out);
		return std::pair<int, int>(out[0], out[1]);
	};
	EXPECT_EQ(slot(0), std::pair(0, 0));
	EXPECT_EQ(slot(63), std::pair(63, 0)); // the 64th wall
	EXPECT_EQ(slot(64), std::pair(0, 1)); // the 65th
	EXPECT_EQ(slot(4095), std::pair(63, 63));
	EXPECT_EQ(slot(5000), std::pair(63, 63)); // past the last row: kept inside the texture
}

TEST(LightingTest, WallStripsWithBackSidesAndDynamicWalls)
{
	auto map = std::make_unique<MapData>();
	std::strcpy(map->walls_textures[3].file_path, "A.CEL");
	std::strcpy(map->walls_textures[90].file_path, "B.CEL");
	map->walls_textures[90].flags[1] = true; // lit from both sides
	map->static_walls = {Wall(1, 1, 2, 1, 3), Wall(4, 4, 4, 6, 90)};
	map->dynamic_walls = {Wall(10, 10, 11, 10, 3)};
	uint32_t first_dynamic = 0;
	const std::vector<WallLightmapVertex> v = BuildWallsLightmapVertices(*map, first_dynamic);
	ASSERT_EQ(first_dynamic, 6u); // two static walls and one back side
	ASSERT_EQ(v.size(), 10u);
	// Wall 1 from (4, 4) to (4, 6): normal (y0 - y1, x1 - x0) = (-1, 0).
	EXPECT_EQ(v[2].pos[0], 4 * 256);
	EXPECT_EQ(v[3].pos[1], 6 * 256);
	EXPECT_EQ(v[2].normal[0], -126);
	EXPECT_EQ(v[2].normal[1], 0);
	EXPECT_EQ(v[2].lightmap_coord[0], 1);
	EXPECT_EQ(v[3].lightmap_coord[0], 2);
	// Its back side: same slot, normal negated.
	EXPECT_EQ(v[4].lightmap_coord[0], 1);
	EXPECT_EQ(v[4].normal[0], 126);
	// The dynamic wall takes slot 2: front then back.
	EXPECT_EQ(v[6].lightmap_coord[0], 2);
	EXPECT_EQ(v[7].lightmap_coord[0], 3);
	EXPECT_EQ(v[6].normal[1], 126);
	EXPECT_EQ(v[8].normal[1], -126);
	EXPECT_EQ(v[9].pos[0], 11 * 256);
}

TEST(LightingTest, ShadowLinesOnlyFromTexturedWallsUpTo86)
{
	auto map = std::make_unique<MapData>();
	for (const uint32_t id : {10u, 86u, 87u, 120u})
		std::strcpy(map->walls_textures[id].file_path, "W.CEL");
	map->static_walls = {Wall(1, 2, 3, 4, 10), Wall(5, 5, 6, 5, 86), Wall(7, 7, 8, 7, 87), Wall(9, 9, 9, 10, 20),
		Wall(1, 1, 1, 2, 120)};
	const std::vector<int16_t> lines = BuildShadowLines(*map);
	EXPECT_EQ(lines, (std::vector<int16_t>{256, 512, 768, 1024, 1280, 1280, 1536, 1280}));
}

TEST(LightingTest, ModelLightSourceMakesThreeLightsAlongItsAngle)
{
	MapState::ModelLightSource source;
	source.pos = Vec2(10.0f, 20.0f);
	source.brightness = 50.0f;
	source.radius = 6.0f;
	source.angle = c_pi * 0.5f; // the beam goes along +x
	MapData::Light lights[3];
	ModelLightSourceToLights(source, lights);
	for (uint32_t i = 0; i < 3; ++i)
	{
		const float g = 0.5f * float(1u << i);
		EXPECT_NEAR(lights[i].x, 10.0f + 2.0f * g, 1e-5f) << i;
		EXPECT_NEAR(lights[i].y, 20.0f, 1e-5f) << i;
		EXPECT_FLOAT_EQ(lights[i].inner_radius, 1.25f * g / 2.0f);
		EXPECT_FLOAT_EQ(lights[i].outer_radius, 1.25f * g);
		EXPECT_FLOAT_EQ(lights[i].power, 200.0f);
		EXPECT_FLOAT_EQ(lights[i].max_light_level, 128.0f);
	}
}

TEST(LightingTest, FrameLightsFromMessages)
{
	auto resources = std::make_shared<GameResources>();
	resources->rockets_description.resize(2);
	resources->rockets_description[1].light_source = true;
	resources->rockets_models.resize(2);
	auto map = std::make_shared<MapData>();
	MapState state(map, resources, Time());

	// Rocket types 0 (no light), 1 (light) and 7 (outside the list).
	for (const uint8_t type : {0, 1, 7})
	{
		Messages::RocketBirth birth{};
		birth.rocket_id = uint16_t(100 + type);
		birth.rocket_type = type;
		birth.position.x = 5 * 256;
		state.ProcessRocketBirth(birth);
	}
	Messages::LightSourceBirth source{};
	source.light_source_id = 3;
	source.position.x = 2 * 256;
	source.brightness = 10;
	source.radius = 4 * 256;
	state.ProcessLightSourceBirth(source);

	std::vector<MapData::Light> lights;
	CollectFrameLights(state, *resources, lights);
	ASSERT_EQ(lights.size(), 2u);
	EXPECT_FLOAT_EQ(lights[0].x, 5.0f);
	EXPECT_FLOAT_EQ(lights[0].power, 64.0f);
	EXPECT_FLOAT_EQ(lights[0].outer_radius, 1.0f);
	EXPECT_FLOAT_EQ(lights[1].x, 2.0f);
	EXPECT_FLOAT_EQ(lights[1].power, 40.0f);
	EXPECT_FLOAT_EQ(lights[1].inner_radius, lights[1].outer_radius / 4.0f);
}

} // namespace
} // namespace Varkhold
