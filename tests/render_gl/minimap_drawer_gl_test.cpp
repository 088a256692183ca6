#include "drawers_gl_test_fixture.h"

#include "client/map_state.h"
#include "client/minimap_state.h"
#include "render_gl/minimap_drawer_gl.h"
#include "resources/map_data.h"

namespace Varkhold
{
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

// Player at (10, 10) on 640 x 480: scale 1, the box from (16, 16) to (288, 320) counted
// from the top, centre (152, 168), 304 / 24 pixels a cell; world x grows to the left and
// world y downwards. Static wall 0 and dynamic wall 0 are seen, wall 1 of each is not;
// static wall 2 lies left of the box, where only the scissor keeps it out.
class MinimapDrawerGLTest : public TestSupport::DrawersGLTest
{
protected:
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		if (IsSkipped())
			return;
		resources_ = MakeResources({});
		map_data_ = std::make_shared<MapData>();
		map_data_->static_walls = {MakeWall(8, 13, 4, 13), MakeWall(8, 7, 4, 7), MakeWall(21.5f, 8, 21.5f, 12)};
		map_data_->dynamic_walls = {MakeWall(13, 8, 13, 4), MakeWall(7, 8, 7, 4)};
		map_state_ = std::make_unique<MapState>(map_data_, resources_, Time());
		minimap_state_ = std::make_unique<MinimapState>(map_data_);
		minimap_state_->SetState({true, false, true}, {true, false});
		drawer_ = std::make_unique<MinimapDrawerGL>(settings_, resources_, context_);
		drawer_->SetMap(map_data_);
		ClearBlack();
	}
	void TearDown() override
	{
		drawer_.reset();
		DrawersGLTest::TearDown();
	}

	void Draw(bool full_map) { drawer_->Draw(*map_state_, *minimap_state_, full_map, Vec2(10, 10), 0.0f); }

	size_t StaticWall0() { return CountLit(185, 200, 220, 212); }
	size_t StaticWall1() { return CountLit(185, 124, 220, 136); }
	size_t DynamicWall0() { return CountLit(108, 100, 120, 135); }
	size_t DynamicWall1() { return CountLit(184, 100, 196, 135); }

	std::shared_ptr<GameResources> resources_;
	std::shared_ptr<MapData> map_data_;
	std::unique_ptr<MapState> map_state_;
	std::unique_ptr<MinimapState> minimap_state_;
	std::unique_ptr<MinimapDrawerGL> drawer_;
};

TEST_F(MinimapDrawerGLTest, SeenWallsArrowAndFrame)
{
	ASSERT_EQ(Width(), 640);
	Draw(false);
	EXPECT_GT(StaticWall0(), 30u);
	EXPECT_EQ(StaticWall1(), 0u);
	EXPECT_GT(DynamicWall0(), 30u);
	EXPECT_EQ(DynamicWall1(), 0u);
	EXPECT_EQ(CountLit(0, 100, 12, 300), 0u) << "walls stay inside the box";
	EXPECT_GT(CountLit(148, 160, 157, 176), 5u) << "arrow at the centre";
	EXPECT_GT(CountLit(100, 14, 200, 19), 200u) << "frame's top edge";
	EXPECT_GT(CountLit(100, 318, 200, 323), 200u) << "frame's bottom edge";
	EXPECT_EQ(CountLit(0, 330, Width(), Height()), 0u);
	EXPECT_EQ(CountLit(300, 0, Width(), Height()), 0u);
}

TEST_F(MinimapDrawerGLTest, FullMapShowsEveryWall)
{
	Draw(true);
	EXPECT_GT(StaticWall1(), 30u);
	EXPECT_GT(DynamicWall1(), 30u);
	EXPECT_EQ(CountLit(0, 100, 12, 300), 0u);
}

TEST_F(MinimapDrawerGLTest, NoMapDrawsNothing)
{
	drawer_->SetMap(nullptr);
	Draw(true);
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), 0u);
}

} // namespace
} // namespace Varkhold
