// Moving walls whose texture changes: the surfaces built for the old texture are let go.

#include "map_drawer_soft_test_fixture.h"

#include "net/message_encoding.h"

#include <cstring>

namespace Varkhold::MapDrawerSoftTests
{
namespace
{

using SampleData::Image;

constexpr uint8_t c_old_texture = 100;
constexpr uint8_t c_new_texture = 101;
constexpr uint32_t c_filler_walls = 300; // more surfaces than the pool holds

MapData::Wall MakeWall(float x0, float y0, float x1, float y1, uint8_t texture_id)
{
	MapData::Wall wall{};
	wall.x0 = x0, wall.y0 = y0, wall.x1 = x1, wall.y1 = y1;
	wall.texture_span = 1.0f;
	wall.texture_id = texture_id;
	std::fill(std::begin(wall.lights), std::end(wall.lights), uint8_t(196));
	return wall;
}

class MapDrawerSoftMovingWallsTest : public MapDrawerSoftTest
{
protected:
	// One moving wall in front of the camera; static walls of the same size behind it, only to fill the cache.
	std::shared_ptr<MapData> MakeMap(uint8_t moving_texture)
	{
		auto map = std::make_shared<MapData>();
		std::memset(map->floor_textures, MapData::c_empty_floor_texture_id, sizeof(map->floor_textures));
		std::memset(map->ceiling_textures, MapData::c_empty_floor_texture_id, sizeof(map->ceiling_textures));
		WriteCel("OLD.CEL", Image(8, 128, 40));
		WriteCel("NEW.CEL", Image(8, 128, 200));
		std::strcpy(map->walls_textures[c_old_texture].file_path, "OLD.CEL");
		std::strcpy(map->walls_textures[c_new_texture].file_path, "NEW.CEL");
		map->dynamic_walls.push_back(MakeWall(6.0f, 8.0f, 10.0f, 8.0f, moving_texture));
		for (uint32_t i = 0; i < c_filler_walls; ++i)
			map->static_walls.push_back(MakeWall(0.5f, 1.0f + 0.01f * float(i), 1.5f, 1.0f + 0.01f * float(i), c_old_texture));
		return map;
	}

	static void SetTexture(MapState& state, uint8_t texture_id)
	{
		const MapState::DynamicWall& wall = state.GetDynamicWalls()[0];
		Messages::DynamicWallState message{};
		message.vertex0 = Position2ToMessagePosition(wall.vert_pos[0]);
		message.vertex1 = Position2ToMessagePosition(wall.vert_pos[1]);
		message.texture_id = texture_id;
		state.ProcessDynamicWallState(message);
	}

	const Camera camera_{Vec3(8.0f, 5.0f, 1.0f), 0.0f, 0.0f}; // along +y, the filler walls behind
};

TEST_F(MapDrawerSoftMovingWallsTest, NewTextureShowsAndOldSurfacesAreLetGo)
{
	// What the wall looks like when it had the new texture from the start.
	CanaryFrame frame(160, 100);
	std::vector<uint32_t> expected;
	{
		const auto map = MakeMap(c_new_texture);
		auto drawer = MakeDrawer(frame);
		drawer->SetMap(map);
		DrawView(*drawer, MapState(map, resources_, Time()), camera_, frame);
		expected = frame.Inside();
	}

	const auto map = MakeMap(c_old_texture);
	auto drawer = MakeDrawer(frame);
	drawer->SetMap(map);
	MapState state(map, resources_, Time());
	frame.FillInside(c_canary);
	DrawView(*drawer, state, camera_, frame);
	ASSERT_NE(frame.Inside(), expected);
	const MapDrawerSoft::WallRecord& record = drawer->GetDynamicWallRecords()[0];
	uint32_t mip = 0;
	while (mip < MapDrawerSoft::c_mips && record.surfaces[mip] == nullptr)
		++mip;
	ASSERT_LT(mip, MapDrawerSoft::c_mips);
	const MapDrawerSoft::Surface* const old_surface = record.surfaces[mip];

	SetTexture(state, c_new_texture);
	frame.FillInside(c_canary);
	DrawView(*drawer, state, camera_, frame);
	EXPECT_EQ(frame.Inside(), expected) << "the old texture shows";
	EXPECT_EQ(drawer->GetFrameStats().surface_builds, 1u);
	EXPECT_EQ(record.texture_id, c_new_texture);
	const MapDrawerSoft::Surface* const new_surface = record.surfaces[mip];
	ASSERT_NE(new_surface, nullptr);
	ASSERT_NE(new_surface, old_surface);

	// Build surfaces of the same size until one takes the old surface's place: the
	// cache then evicts it and must not touch the moving wall's slot.
	bool reused = false;
	for (MapDrawerSoft::WallRecord& filler : drawer->GetStaticWallRecords())
	{
		ASSERT_NE(drawer->GetWallSurface(filler, mip), nullptr);
		if (filler.surfaces[mip] == old_surface)
		{
			reused = true;
			break;
		}
	}
	ASSERT_TRUE(reused) << "the pool holds more surfaces than the test fills";
	EXPECT_EQ(record.surfaces[mip], new_surface);
	frame.FillInside(c_canary);
	DrawView(*drawer, state, camera_, frame);
	EXPECT_EQ(frame.Inside(), expected);
	EXPECT_EQ(drawer->GetFrameStats().surface_builds, 0u);
	EXPECT_EQ(frame.DamagedGuards(), 0u);
}

} // namespace
} // namespace Varkhold::MapDrawerSoftTests
