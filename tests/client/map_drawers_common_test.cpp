/*
 * Tests helpers shared by the map drawers: back-to-front ordering of sprite effects, a hash of a
 * model's position and angle, and the nearest-light search over static and dynamic lights. Also
 * covered are culling a transformed box against view clip planes and the bounds that must enclose
 * a model's shadow. Map data and resources come from the test data helpers, with a MapState built
 * over them, and the shadow test checks its bounds by recomputing shadows by brute force.
 */
#include "client/map_drawers_common.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
	// The output vector is refilled, not appended to: its leftover null entry is gone and it holds
	// one pointer per effect, farthest first. Effects at equal distances may come in either order.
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
	// The same position turned a quarter turn hashes differently, so the angle takes part in the
	// hash.
	EXPECT_EQ(GetPositionHash(model), 96);
}

TEST(MapDrawersCommon, NearestLight)
{
	auto map_data = MakeTestMapData(); // one light at (30, 30)
	const MapState state(map_data, MakeTestResources(), Time());
	Vec3 light;
	// The search radius is just under 2.5: the light is missed at distance 2.5 and found at 2.49,
	// and its position comes back at height 4.
	EXPECT_FALSE(FindNearestLightPos(Vec2(32.5f, 30.0f), *map_data, state, false, light));
	ASSERT_TRUE(FindNearestLightPos(Vec2(32.49f, 30.0f), *map_data, state, false, light));
	EXPECT_EQ(light, Vec3(30, 30, 4));

	map_data->lights.push_back(map_data->lights[0]);
	map_data->lights[1].x = 31.0f;
	// With a second light at (31, 30), 1.49 away, the nearer light wins.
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
	// A dynamic light added by a LightSourceBirth message is considered only when the flag is
	// true.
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

	// A box is culled only when all its corners lie outside one plane; this box straddles x = 0,
	// so it is kept.
	EXPECT_FALSE(BBoxIsOutsideView(planes, {Vec3(-1, -0.5f, -0.5f), Vec3(1, 0.5f, 0.5f)}, identity));
	EXPECT_TRUE(BBoxIsOutsideView(planes, {Vec3(-3, -0.5f, -0.5f), Vec3(-1, 0.5f, 0.5f)}, identity));
	// Every corner on the first plane: outside.
	EXPECT_TRUE(BBoxIsOutsideView(planes, {Vec3(0, -0.5f, -0.5f), Vec3(0, 0.5f, 0.5f)}, identity));

	Mat4 shift;
	shift.Translate(Vec3(5, 0, 0));
	// The matrix moves the box before the test: shifted by 5 in x, the box spans 2 to 4 and is
	// inside.
	EXPECT_FALSE(BBoxIsOutsideView(planes, {Vec3(-3, -0.5f, -0.5f), Vec3(-1, 0.5f, 0.5f)}, shift));
}

// Every shadow a drawer can make lies in the bounds: the corners of the
// rectangle that bounds the box's shadow in the object's turned axes, cast
// from any light the nearest-light search may give.
TEST(MapDrawersCommon, ShadowBoundsHoldEveryShadow)
{
	struct Case
	{
		BoundingBox box;
		Vec3 position;
	};
	const Case cases[]{
		{{Vec3(-0.25f, -0.25f, 0.0f), Vec3(0.25f, 0.25f, 0.9f)}, Vec3(10, 20, 0)},
		{{Vec3(-0.5f, -0.1f, -0.3f), Vec3(0.1f, 0.6f, 1.8f)}, Vec3(3, 4, 0.5f)},
		{{Vec3(0.2f, 0.3f, 0.1f), Vec3(0.4f, 0.5f, 3.7f)}, Vec3(30, 30, 0)}, // reaches near the light
		{{Vec3(-1, -1, 0), Vec3(1, 1, 1)}, Vec3(5, 5, 2.5f)},
	};
	for (const Case& c : cases)
	{
		BoundingBox bounds;
		ASSERT_TRUE(GetShadowBounds(c.box, c.position, bounds));
		// Lights sit at height 4 at distances up to 2.499, just inside the nearest-light radius,
		// around several object angles.
		for (const float angle : {0.0f, 0.7f, 2.0f, -2.5f})
			for (const float light_angle : {0.0f, 1.0f, 2.5f, 4.0f, 5.5f})
				for (const float light_distance : {0.0f, 1.0f, 2.499f})
				{
					const Vec3 world_light(c.position.x + light_distance * std::cos(light_angle),
						c.position.y + light_distance * std::sin(light_angle), 4.0f);
					Mat4 rotation;
					rotation.RotateZ(angle);
					Mat4 inverse = rotation;
					inverse.Transpose();
					// A rotation's transpose is its inverse, so this takes the light into the
					// object's turned axes.
					const Vec3 light = (world_light - c.position) * inverse;
					float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
					for (unsigned i = 0; i < 8; ++i)
					{
						const Vec3 p((i & 1) ? c.box.max.x : c.box.min.x, (i & 2) ? c.box.max.y : c.box.min.y,
							(i & 4) ? c.box.max.z : c.box.min.z);
						// Projects each box corner from the light onto the object's z = 0 plane:
						// the factor stretches the light-to-corner ray until z reaches 0.
						const Vec3 q = light + (p - light) * (-light.z / (p.z - light.z));
						x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
					}
					// The rectangle's corners are raised slightly off the ground before being
					// turned back to world space, so the bounds must also cover those small
					// heights.
					for (const Vec3& corner : {Vec3(x0, y0, 0.02f), Vec3(x1, y0, 0.02f), Vec3(x1, y1, 0.01f), Vec3(x0, y1, 0.01f)})
					{
						const Vec3 world = corner * rotation + c.position;
						EXPECT_TRUE(world.x >= bounds.min.x && world.x <= bounds.max.x && world.y >= bounds.min.y &&
							world.y <= bounds.max.y && world.z >= bounds.min.z && world.z <= bounds.max.z)
							<< c.position.x << " " << angle << " " << light_angle << " " << light_distance;
					}
				}
	}
}

TEST(MapDrawersCommon, NoShadowBoundsNearTheLightOrForAnEmptyBox)
{
	BoundingBox bounds;
	const BoundingBox box{Vec3(-0.25f, -0.25f, 0.0f), Vec3(0.25f, 0.25f, 1.0f)};
	// With the box top at 1, the positions 2.7, 2.9 and 5.0 put the top at 3.7, 3.9 and 6 against
	// lights at height 4; bounds exist only for the first.
	EXPECT_TRUE(GetShadowBounds(box, Vec3(1, 1, 2.7f), bounds));
	EXPECT_FALSE(GetShadowBounds(box, Vec3(1, 1, 2.9f), bounds));
	EXPECT_FALSE(GetShadowBounds(box, Vec3(1, 1, 5.0f), bounds));
	// A min above max on every axis makes an empty box, and no bounds are given for it.
	const BoundingBox empty{Vec3(1, 1, 1), Vec3(-1, -1, -1)};
	EXPECT_FALSE(GetShadowBounds(empty, Vec3(1, 1, 0), bounds));
}

} // namespace

} // namespace Varkhold
