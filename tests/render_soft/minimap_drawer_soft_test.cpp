#include "drawers_test_frame.h"

#include "client/map_state.h"
#include "client/minimap_state.h"
#include "common/settings.h"
#include "render_soft/minimap_drawer_soft.h"
#include "resources/map_data.h"

#include <gtest/gtest.h>

#include <limits>

namespace Varkhold
{

using TestSupport::DrawersFrame;

namespace
{

MapData::Wall MakeWall(float x0, float y0, float x1, float y1)
{
	MapData::Wall wall{};
	wall.x0 = x0;
	wall.y0 = y0;
	wall.x1 = x1;
	wall.y1 = y1;
	wall.texture_id = 1;
	return wall;
}

// Player at (10, 10). Static wall 0 and dynamic wall 0 are seen, wall 1 of each is not.
struct MinimapFixture
{
	DrawersFrame frame;
	Settings settings{"minimap_test.cfg"};
	std::shared_ptr<GameResources> resources = std::make_shared<GameResources>();
	std::shared_ptr<MapData> map_data = std::make_shared<MapData>();
	std::unique_ptr<MapState> map_state;
	std::unique_ptr<MinimapState> minimap_state;
	MinimapDrawerSoft drawer;

	MinimapFixture(uint32_t width, uint32_t height)
		: frame(width, height), drawer(settings, resources, frame.Context())
	{
		map_data->static_walls = {MakeWall(8, 13, 4, 13), MakeWall(8, 7, 4, 7)};
		map_data->dynamic_walls = {MakeWall(13, 8, 13, 4), MakeWall(7, 8, 7, 4)};
		map_state = std::make_unique<MapState>(map_data, resources, Time());
		minimap_state = std::make_unique<MinimapState>(map_data);
		minimap_state->SetState({true, false}, {true, false});
		drawer.SetMap(map_data);
	}

	void Draw(bool full_map, Vec2 position = Vec2(10, 10))
	{
		drawer.Draw(*map_state, *minimap_state, full_map, position, 0.0f);
	}

	uint32_t Wall() const { return FrameWriter::Blend(DrawersFrame::c_background, DrawersFrame::ColorOf(248)); }
};

} // namespace

TEST(MinimapDrawerSoft, WallLandsOnExpectedPixels640x480)
{
	// Scale 1, rectangle (16, 16) to (288, 319), centre (152, 167.5), 12.625 pixels a unit.
	// Wall 0 (8, 13)-(4, 13) runs from x 177.25 to 227.75 at y 205.375.
	MinimapFixture f(640, 480);
	f.Draw(false);
	EXPECT_EQ(f.frame.At(177, 205), f.Wall());
	EXPECT_EQ(f.frame.At(227, 205), f.Wall());
	EXPECT_EQ(f.frame.At(176, 205), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(228, 205), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(200, 204), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(200, 206), DrawersFrame::c_background);

	// The frame: three pixels of index 0, then one of index 8 over its middle, on the left edge x 16.
	const uint32_t shadow = FrameWriter::Blend(DrawersFrame::c_background, DrawersFrame::ColorOf(0));
	EXPECT_EQ(f.frame.At(15, 100), shadow);
	EXPECT_EQ(f.frame.At(17, 100), shadow);
	EXPECT_EQ(f.frame.At(16, 100), FrameWriter::Blend(shadow, DrawersFrame::ColorOf(8)));
	EXPECT_EQ(f.frame.At(14, 100), DrawersFrame::c_background);
	// The arrow's back edge, half a unit above the centre.
	EXPECT_NE(f.frame.At(152, 161), DrawersFrame::c_background);
	f.frame.ExpectGuardsIntact();
}

TEST(MinimapDrawerSoft, WallLandsOnExpectedPixels1920x1080)
{
	// Scale 3, rectangle (48, 48) to (864, 719), centre (456, 383.5), 27.958 pixels a unit:
	// wall 0 from x 511.9 to 623.75 at y 467.375, three rows thick.
	MinimapFixture f(1920, 1080);
	f.Draw(false);
	for (const uint32_t y : {466u, 467u, 468u})
	{
		EXPECT_EQ(f.frame.At(512, y), f.Wall()) << y;
		EXPECT_EQ(f.frame.At(623, y), f.Wall()) << y;
		EXPECT_EQ(f.frame.At(511, y), DrawersFrame::c_background) << y;
		EXPECT_EQ(f.frame.At(624, y), DrawersFrame::c_background) << y;
	}
	EXPECT_EQ(f.frame.At(560, 465), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(560, 469), DrawersFrame::c_background);
	// The frame's left edge is 9 pixels thick around x 48.
	EXPECT_NE(f.frame.At(44, 300), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(43, 300), DrawersFrame::c_background);
}

TEST(MinimapDrawerSoft, FullMapShowsEveryStaticWallButNoUnseenDynamicWall)
{
	MinimapFixture f(640, 480);
	// Static wall 1 at y 167.5 - 3 units = 129.625 (row 130); dynamic wall 0 at x 152 - 3 units
	// (column 114), dynamic wall 1 at x 152 + 3 units (column 190), both over rows 92 to 142.
	const auto drawn = [&](uint32_t x, uint32_t y) { return f.frame.At(x, y) != DrawersFrame::c_background; };
	f.Draw(false);
	EXPECT_TRUE(drawn(200, 205));
	EXPECT_FALSE(drawn(200, 130));
	EXPECT_TRUE(drawn(114, 120));
	EXPECT_FALSE(drawn(190, 120));

	f.frame.Clear();
	f.Draw(true);
	EXPECT_TRUE(drawn(200, 205));
	EXPECT_TRUE(drawn(200, 130));
	EXPECT_TRUE(drawn(114, 120));
	EXPECT_FALSE(drawn(190, 120));
}

TEST(MinimapDrawerSoft, NothingWithoutMapAndNothingOutsideTheFrame)
{
	{
		DrawersFrame frame(640, 480);
		Settings settings("minimap_test.cfg");
		MinimapDrawerSoft drawer(settings, std::make_shared<GameResources>(), frame.Context());
		auto map_data = std::make_shared<MapData>();
		MapState map_state(map_data, std::make_shared<GameResources>(), Time());
		MinimapState minimap_state(map_data);
		drawer.Draw(map_state, minimap_state, true, Vec2(1, 1), 0.0f);
		EXPECT_EQ(frame.CountChanged(), 0u);
	}
	for (const auto& [width, height] : {std::pair{1u, 1u}, std::pair{60u, 40u}, std::pair{200u, 2000u}})
	{
		MinimapFixture f(width, height);
		f.Draw(true);
		f.Draw(true, Vec2(1e30f, -1e30f));
		f.Draw(true, Vec2(std::numeric_limits<float>::quiet_NaN(), 3.0f));
		f.frame.ExpectGuardsIntact();
	}
}

} // namespace Varkhold
