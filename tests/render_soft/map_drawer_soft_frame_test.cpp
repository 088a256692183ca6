// Whole frames of the software map drawer: coverage, culling, wall order, wall sides, regressions.

#include "map_drawer_soft_test_fixture.h"

#include "common/math_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

namespace Varkhold::MapDrawerSoftTests
{
namespace
{

using SampleData::Image;

// For each monster whose monster_id is 0, makes `yaws` evenly spaced headings over a full turn,
// each at pitches -0.6, 0 and 0.5, with the eye at 0.75. For example, two such monsters and 6 yaws
// give 36 cameras.
std::vector<Camera> PlayerStartCameras(const MapData& map, uint32_t yaws)
{
	std::vector<Camera> cameras;
	for (const MapData::Monster& monster : map.monsters)
		if (monster.monster_id == 0)
			for (uint32_t i = 0; i < yaws; ++i)
				for (const float pitch : {-0.6f, 0.0f, 0.5f})
					cameras.push_back({Vec3(monster.x, monster.y, 0.75f), c_two_pi * float(i) / float(yaws), pitch});
	return cameras;
}

// Adds map builders and a Render helper to the shared fixture.
class MapDrawerSoftFrameTest : public MapDrawerSoftTest
{
protected:
	// Builds a map with no walls whose floor and ceiling cells all hold c_empty_floor_texture_id,
	// so the walls a test adds make up the scene.
	std::shared_ptr<MapData> EmptyMap()
	{
		auto map = std::make_shared<MapData>();
		std::memset(map->floor_textures, MapData::c_empty_floor_texture_id, sizeof(map->floor_textures));
		std::memset(map->ceiling_textures, MapData::c_empty_floor_texture_id, sizeof(map->ceiling_textures));
		return map;
	}

	// Solid one-colour textures in the given slots, each a colour of its own in the frame.
	void AddSolidTextures(MapData& map, uint32_t first, uint32_t last)
	{
		// Colour-table entries are compared by their low 24 bits, and an index that repeats a
		// colour already taken is skipped. Each slot's wall thus shows a value of its own, so
		// frames can be compared pixel for pixel. Index 0 is never used, and the assert fails once
		// 255 is reached without enough distinct colours.
		std::set<uint32_t> used;
		uint32_t index = 1;
		for (uint32_t id = first; id <= last; ++id)
		{
			while (index < 255 && !used.insert((*color_table_)[index] & 0xFFFFFF).second)
				++index;
			ASSERT_LT(index, 255u);
			const std::string name = "S" + std::to_string(id) + ".CEL";
			// Writes an 8 x 128 picture of one index as S<id>.CEL and names it in that wall slot.
			WriteCel(name, Image(8, 128, uint8_t(index)));
			std::strcpy(map.walls_textures[id].file_path, name.c_str());
			++index;
		}
	}

	static MapData::Wall Wall(float x0, float y0, float x1, float y1, uint8_t texture_id)
	{
		MapData::Wall wall{};
		wall.x0 = x0, wall.y0 = y0, wall.x1 = x1, wall.y1 = y1;
		wall.texture_span = 1.0f;
		wall.texture_id = texture_id;
		// Every light is set to 196, and a texture_span of 1 suits these unit-length walls.
		std::fill(std::begin(wall.lights), std::end(wall.lights), uint8_t(196));
		return wall;
	}

	std::vector<uint32_t> Render(const MapDataConstPtr& map, const Camera& camera, uint32_t width, uint32_t height,
		bool culling = true)
	{
		// Uses a fresh frame and drawer for each call, so nothing from an earlier render carries
		// over, and checks the guards every time.
		CanaryFrame frame(width, height);
		auto drawer = MakeDrawer(frame);
		drawer->SetMap(map);
		drawer->SetCullingEnabled(culling);
		const MapState state(map, resources_, Time());
		DrawView(*drawer, state, camera, frame);
		EXPECT_EQ(frame.DamagedGuards(), 0u);
		last_stats_ = drawer->GetFrameStats();
		return frame.Inside();
	}

	// Holds the counters of the latest Render. Each call overwrites them.
	MapDrawerSoft::FrameStats last_stats_;
};

// Level 1 is viewed from four positions, eight yaws and three pitches at two frame sizes, one of
// them odd, and every canary must be overwritten. The frame is reused and refilled before each
// view. Setting MAPSOFT_DUMP saves the failing frame under that name before the assert stops the
// test.
TEST_F(MapDrawerSoftFrameTest, ClosedRoomLeavesNoPixelUncovered)
{
	const MapDataConstPtr map = Level(1);
	ASSERT_NE(map, nullptr);
	for (const auto& [width, height] : {std::pair{320u, 200u}, std::pair{203u, 117u}})
	{
		CanaryFrame frame(width, height);
		auto drawer = MakeDrawer(frame);
		drawer->SetMap(map);
		const MapState state(map, resources_, Time());
		for (const Vec2 position : {Vec2(3.5f, 3.5f), Vec2(5.5f, 5.5f), Vec2(8.2f, 6.3f), Vec2(2.2f, 9.7f)})
			for (uint32_t i = 0; i < 8; ++i)
				for (const float pitch : {-0.7f, 0.0f, 0.7f})
				{
					const Camera camera{Vec3(position, 0.75f), c_two_pi * float(i) / 8.0f, pitch};
					frame.FillInside(c_canary);
					DrawView(*drawer, state, camera, frame);
					if (frame.CountInside(c_canary) != 0 && std::getenv("MAPSOFT_DUMP") != nullptr)
						frame.Dump(std::getenv("MAPSOFT_DUMP"));
					ASSERT_EQ(frame.CountInside(c_canary), 0u)
						<< width << "x" << height << " at " << position.x << ", " << position.y << " yaw " << i << " pitch "
						<< pitch;
				}
		EXPECT_EQ(frame.DamagedGuards(), 0u);
	}
}

TEST_F(MapDrawerSoftFrameTest, CullingChangesNoPixel)
{
	uint32_t occluded = 0;
	for (const uint32_t level : {1u, 2u})
	{
		const MapDataConstPtr map = Level(level);
		ASSERT_NE(map, nullptr);
		for (const Camera& camera : PlayerStartCameras(*map, 6))
		{
			// The culled render runs first so that last_stats_ holds its counters before the
			// unculled render overwrites them.
			const std::vector<uint32_t> culled = Render(map, camera, 256, 160);
			occluded += last_stats_.walls_occluded + last_stats_.floors_occluded + last_stats_.sky_quads_occluded;
			ASSERT_EQ(culled, Render(map, camera, 256, 160, false))
				<< "level " << level << " at " << camera.position.x << ", " << camera.position.y << " yaw " << camera.yaw;
		}
	}
	EXPECT_GT(occluded, 0u); // the views do exercise the rejection
}

TEST_F(MapDrawerSoftFrameTest, TreeOrderEqualsDepthTestedWalls)
{
	// Unit walls on random cell edges, each with a colour of its own; the same
	// walls once as static walls (tree order, no depth test) and once as moving
	// walls in shuffled order (depth-tested) must give the same picture.
	auto as_static = EmptyMap();
	// Slots 87 to 127 give 41 textures for 41 walls. OneSidedTexturesUpTo86 shows that 87 draws
	// from both sides, so the walls show from wherever the camera stands.
	AddSolidTextures(*as_static, 87, 127);
	std::mt19937 random(7);
	std::set<std::tuple<int, int, int>> edges;
	// Cells are 2 to 13 and orientation is 0 or 1. The set drops repeats, so the loop ends with
	// exactly 41 distinct edges, and the fixed seed 7 gives the same walls every run.
	while (edges.size() < 41)
		edges.insert({int(random() % 12) + 2, int(random() % 12) + 2, int(random() % 2)});
	uint8_t id = 87;
	for (const auto& [x, y, vertical] : edges)
	{
		const float fx = float(x), fy = float(y);
		as_static->static_walls.push_back(
			vertical ? Wall(fx, fy, fx, fy + 1.0f, id) : Wall(fx, fy, fx + 1.0f, fy, id));
		++id;
	}
	auto as_moving = std::make_shared<MapData>(*as_static);
	// The same walls become moving walls, shuffled with the same generator so their order carries
	// no depth information.
	as_moving->dynamic_walls = as_static->static_walls;
	std::shuffle(as_moving->dynamic_walls.begin(), as_moving->dynamic_walls.end(), random);
	as_moving->static_walls.clear();

	for (uint32_t i = 0; i < 12; ++i)
	{
		// Positions run from 1.0 to 14.9 in steps of 0.1.
		const Vec2 position(1.0f + float(random() % 140) / 10.0f, 1.0f + float(random() % 140) / 10.0f);
		const Vec2 to_centre = Vec2(8.0f, 8.0f) - position;
		// Looking towards the middle of the walls, turned a little either way.
		const float yaw = std::atan2(-to_centre.x, to_centre.y) + 0.3f * (float(i % 3) - 1.0f);
		const Camera camera{Vec3(position, 0.75f), yaw, 0.0f};
		const std::vector<uint32_t> tree = Render(as_static, camera, 200, 120);
		// At least one pixel must be drawn, so the comparison is not between two empty frames.
		EXPECT_GT(200u * 120u - size_t(std::count(tree.begin(), tree.end(), c_canary)), 0u);
		EXPECT_EQ(tree, Render(as_moving, camera, 200, 120)) << camera.position.x << ", " << camera.position.y;
	}
}

TEST_F(MapDrawerSoftFrameTest, OneSidedTexturesUpTo86)
{
	// Texture 86 is expected to be one-sided and 87 two-sided.
	for (const uint8_t texture : {uint8_t(86), uint8_t(87)})
	{
		auto map = EmptyMap();
		AddSolidTextures(*map, texture, texture);
		map->static_walls.push_back(Wall(10.0f, 10.0f, 12.0f, 10.0f, texture));
		const auto drawn = [&](const Camera& camera)
		{
			const std::vector<uint32_t> frame = Render(map, camera, 160, 100);
			return frame.size() - size_t(std::count(frame.begin(), frame.end(), c_canary));
		};
		// The wall runs along +x at y 10. A camera at y 12 with yaw pi faces its front, and a
		// camera at y 8 with yaw 0 sees it from behind.
		EXPECT_GT(drawn({Vec3(11.0f, 12.0f, 0.75f), c_pi, 0.0f}), 1000u) << int(texture); // front
		const size_t back = drawn({Vec3(11.0f, 8.0f, 0.75f), 0.0f, 0.0f});
		if (texture == 86)
			EXPECT_EQ(back, 0u);
		else
			EXPECT_GT(back, 1000u);
	}
}

// The q in the comments is (texels / pixels) squared, truncated: 79 / 10 gives 62.41, so 62. The
// expected wall mips are 0 below q 4, 1 from 4, 2 from 16 and 3 from 64, never above 3. For
// floors, the first argument against the second gives 0 below 256, 1 from 256, 2 from 1024 (4x), 3
// from 4096 (16x), and 3 when the second is 0.
TEST(MapDrawerSoftMipTest, WallAndFloorMipThresholds)
{
	const auto wall = [](double texels, double pixels)
	{
		return MapDrawerSoft::SelectWallMip(int32_t(texels * 65536.0), 0, int32_t(pixels * 65536.0));
	};
	EXPECT_EQ(wall(100, 10), 3u); // q = 100
	EXPECT_EQ(wall(100, 30), 1u); // q = 11
	EXPECT_EQ(wall(10, 10), 0u);
	EXPECT_EQ(wall(20, 10), 1u); // q = 4
	EXPECT_EQ(wall(40, 10), 2u); // q = 16
	EXPECT_EQ(wall(79, 10), 2u); // q = 62
	EXPECT_EQ(wall(80, 10), 3u); // q = 64
	// A texel length of 8 with no screen length still gives the coarsest mip.
	EXPECT_EQ(MapDrawerSoft::SelectWallMip(65536 * 8, 0, 0), 3u); // no screen length

	EXPECT_EQ(MapDrawerSoft::SelectFloorMip(255, 256), 0u);
	EXPECT_EQ(MapDrawerSoft::SelectFloorMip(256, 256), 1u);
	EXPECT_EQ(MapDrawerSoft::SelectFloorMip(1023, 256), 1u);
	EXPECT_EQ(MapDrawerSoft::SelectFloorMip(1024, 256), 2u);
	EXPECT_EQ(MapDrawerSoft::SelectFloorMip(4095, 256), 2u);
	EXPECT_EQ(MapDrawerSoft::SelectFloorMip(4096, 256), 3u);
	EXPECT_EQ(MapDrawerSoft::SelectFloorMip(16, 0), 3u);
}

TEST_F(MapDrawerSoftFrameTest, MovingWallTextureIdsBeyondTheTableDrawNothing)
{
	auto map = EmptyMap();
	AddSolidTextures(*map, 100, 100);
	map->dynamic_walls.push_back(Wall(10.0f, 10.0f, 12.0f, 10.0f, 100));
	// Uses id 200, a slot AddSolidTextures never filled, at the same place as the good wall.
	map->dynamic_walls.push_back(Wall(10.0f, 10.0f, 12.0f, 10.0f, 200));
	auto only_bad = std::make_shared<MapData>(*map);
	// Dropping the first wall leaves only the id 200 wall.
	only_bad->dynamic_walls.erase(only_bad->dynamic_walls.begin());
	const Camera camera{Vec3(11.0f, 12.0f, 0.75f), c_pi, 0.0f};
	const std::vector<uint32_t> frame = Render(only_bad, camera, 160, 100);
	// Every pixel is still canary, so that wall drew nothing.
	EXPECT_EQ(size_t(std::count(frame.begin(), frame.end(), c_canary)), frame.size());
	const std::vector<uint32_t> good = Render(map, camera, 160, 100);
	// The map with both walls still draws, so the bad wall does not stop the good one.
	EXPECT_LT(size_t(std::count(good.begin(), good.end(), c_canary)), good.size());
}

TEST_F(MapDrawerSoftFrameTest, FullscreenBlendAtItsStrongestMixes204Of255)
{
	const MapDataConstPtr map = Level(1);
	ASSERT_NE(map, nullptr);
	CanaryFrame frame(64, 40);
	auto drawer = MakeDrawer(frame);
	drawer->SetMap(map);
	MapState state(map, resources_, Time());
	// On black, the blended result is just the palette colour scaled by the blend's alpha.
	frame.FillInside(0);
	drawer->DrawActiveFullscreenBlend(state);
	EXPECT_EQ(frame.CountInside(0), 64u * 40u); // no effect: nothing happens

	Messages::FullscreenBlendEffectBirth message;
	message.color_index = 40;
	message.intensity = 255;
	state.ProcessFullscreenBlendEffectBirth(message);
	drawer->DrawActiveFullscreenBlend(state); // alpha 0.8 at most
	const uint8_t* const rgb = &resources_->palette[3 * 40];
	// The palette's first byte goes to the low byte and its third to bits 16 to 23. Each channel
	// is scaled by 204 / 256, so 255 becomes 203.
	const uint32_t expected = (uint32_t(rgb[0]) * 204 >> 8) | (uint32_t(rgb[1]) * 204 >> 8) << 8 | (uint32_t(rgb[2]) * 204 >> 8) << 16;
	EXPECT_EQ(frame.CountInside(expected), 64u * 40u) << std::hex << frame.At(0, 0) << " " << expected;
}

TEST_F(MapDrawerSoftFrameTest, GoldenImages)
{
	const MapDataConstPtr one = Level(1), two = Level(2);
	ASSERT_NE(one, nullptr);
	ASSERT_NE(two, nullptr);
	struct View
	{
		MapDataConstPtr map;
		Camera camera;
		uint64_t hash;
	};
	// The hashes cover the 320 x 200 inside pixels. The fourth view stands at level 2's first
	// monster, or at (5, 5) when there is none.
	const View views[] = {
		{one, {Vec3(3.5f, 3.5f, 0.75f), -c_pi * 0.25f, 0.0f}, 0xd976ca840e720ea1ull},
		{one, {Vec3(5.5f, 5.5f, 0.75f), -c_pi * 0.5f, 0.6f}, 0xd1836edab40d749aull},
		{one, {Vec3(24.5f, 6.5f, 0.75f), -c_pi * 0.5f, -0.2f}, 0xc4bb7b533b88d653ull},
		{two, {Vec3(two->monsters.empty() ? 5.0f : two->monsters[0].x, two->monsters.empty() ? 5.0f : two->monsters[0].y, 0.75f),
				  0.3f, 0.0f},
			0xeacdb735bf464b86ull},
	};
	// The pipeline is integer after projection: any change of these pictures is a change of the renderer.
	for (const View& view : views)
	{
		CanaryFrame frame(320, 200);
		auto drawer = MakeDrawer(frame);
		drawer->SetMap(view.map);
		const MapState state(view.map, resources_, Time());
		DrawView(*drawer, state, view.camera, frame);
		if (std::getenv("MAPSOFT_DUMP") != nullptr)
			frame.Dump(std::getenv("MAPSOFT_DUMP") + std::to_string(&view - views));
		EXPECT_EQ(frame.HashInside(), view.hash) << std::hex << "0x" << frame.HashInside();
	}
}

} // namespace
} // namespace Varkhold::MapDrawerSoftTests
