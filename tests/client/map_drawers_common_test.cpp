#include "client/map_drawers_common.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "test_data.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

TEST(MapDrawersCommon, SpriteEffectsFarthestFirst)
{
	MapState::SpriteEffects effects(4);
	effects[0].pos = Vec3(1, 0, 0);
	effects[1].pos = Vec3(5, 0, 0);
	effects[2].pos = Vec3(0, 3, 0);
	effects[3].pos = Vec3(-3, 0, 0); // as far as effect 2
	std::vector<const MapState::SpriteEffect*> sorted{nullptr};
	SortSpriteEffectsByDistance(effects, Vec3(), sorted);
	ASSERT_EQ(sorted.size(), 4u);
	EXPECT_EQ(sorted[0], &effects[1]);
	EXPECT_TRUE((sorted[1] == &effects[2] && sorted[2] == &effects[3]) || (sorted[1] == &effects[3] && sorted[2] == &effects[2]));
	EXPECT_EQ(sorted[3], &effects[0]);
}

TEST(MapDrawersCommon, PositionHash)
{
	MapState::StaticModel model;
	model.pos = Vec3(1, 2, 0);
	model.angle = 0.0f;
	EXPECT_EQ(GetPositionHash(model), 51);
	model.angle = c_pi / 2;
	EXPECT_EQ(GetPositionHash(model), 96);
}

TEST(MapDrawersCommon, NearestLight)
{
	auto map_data = MakeTestMapData(); // one light at (30, 30)
	const MapState state(map_data, MakeTestResources(), Time());
	Vec3 light;
	EXPECT_FALSE(FindNearestLightPos(Vec2(32.5f, 30.0f), *map_data, state, false, light));
	ASSERT_TRUE(FindNearestLightPos(Vec2(32.49f, 30.0f), *map_data, state, false, light));
	EXPECT_EQ(light, Vec3(30, 30, 4));

	map_data->lights.push_back(map_data->lights[0]);
	map_data->lights[1].x = 31.0f;
	ASSERT_TRUE(FindNearestLightPos(Vec2(32.49f, 30.0f), *map_data, state, false, light));
	EXPECT_EQ(light, Vec3(31, 30, 4));
}

TEST(MapDrawersCommon, NearestLightAmongDynamicLights)
{
	auto map_data = MakeTestMapData();
	map_data->lights.clear();
	MapState state(map_data, MakeTestResources(), Time());
	Vec3 light;
	EXPECT_FALSE(FindNearestLightPos(Vec2(10, 10), *map_data, state, true, light));

	Messages::LightSourceBirth birth;
	birth.light_source_id = 1;
	birth.position = Position2ToMessagePosition(Vec2(11, 10));
	state.ProcessLightSourceBirth(birth);
	EXPECT_FALSE(FindNearestLightPos(Vec2(10, 10), *map_data, state, false, light));
	ASSERT_TRUE(FindNearestLightPos(Vec2(10, 10), *map_data, state, true, light));
	EXPECT_EQ(light, Vec3(11, 10, 4));
}

TEST(MapDrawersCommon, BoundingBoxAgainstClipPlanes)
{
	// A box looking through x >= 0 and the four sides of the unit square around the y axis.
	ViewClipPlanes planes{};
	planes[0] = {Vec3(1, 0, 0), 0.0f};
	planes[1] = {Vec3(0, 1, 0), 1.0f};
	planes[2] = {Vec3(0, -1, 0), 1.0f};
	planes[3] = {Vec3(0, 0, 1), 1.0f};
	planes[4] = {Vec3(0, 0, -1), 1.0f};
	Mat4 identity;
	identity.MakeIdentity();

	EXPECT_FALSE(BBoxIsOutsideView(planes, {Vec3(-1, -0.5f, -0.5f), Vec3(1, 0.5f, 0.5f)}, identity));
	EXPECT_TRUE(BBoxIsOutsideView(planes, {Vec3(-3, -0.5f, -0.5f), Vec3(-1, 0.5f, 0.5f)}, identity));
	// Every corner on the first plane: outside.
	EXPECT_TRUE(BBoxIsOutsideView(planes, {Vec3(0, -0.5f, -0.5f), Vec3(0, 0.5f, 0.5f)}, identity));

	Mat4 shift;
	shift.Translate(Vec3(5, 0, 0));
	EXPECT_FALSE(BBoxIsOutsideView(planes, {Vec3(-3, -0.5f, -0.5f), Vec3(-1, 0.5f, 0.5f)}, shift));
}

} // namespace

} // namespace Varkhold
