/*
 * Tests the map's shot tracing along one row of a hand-built level and straight up and down from
 * open cells. The fixture places a grate, the player, a monster, a column and two walls once. It
 * builds the map and runs one step so the moving wall reaches its place. The tests then fire rays
 * in +x or along z and check the kind of the first hit, its position and its index, and that the
 * length limit and the skipped id are honoured.
 */
#include "mechanics_test_fixture.h"

namespace Varkhold
{
namespace
{

using namespace ServerTest;
using Kind = MapHitResult::ObjectType;

// Along row y = 10.5: a shoot-through grate at x 6.5, the player at 8.5, a
// monster at 9.5, a column at 11.5, a wall at 13 and a moving wall at 14.
class TraceShotTest : public MechanicsTest
{
protected:
	void SetUp() override
	{
		AddIndexedStaticWall(6, 10, 6.5f, 9.0f, 6.5f, 12.0f, c_texture_shoot_through);
		AddMonster(*map_data_, 9.5f, 10.5f, 1);
		column_ = AddIndexedModel(11, 10, c_model_column);
		wall_ = AddIndexedStaticWall(13, 10, 13.0f, 9.0f, 13.0f, 12.0f);
		AddIndexedDynamicWall(14, 10, 14.0f, 12.0f, 14.0f, 9.0f);
		// Cells are indexed x + 64 * y, so these mark cell (20, 10) on the floor and (21, 10) on
		// the ceiling, where the second test expects no hit.
		map_data_->floor_textures[20 + 10 * 64] = 62;
		map_data_->ceiling_textures[21 + 10 * 64] = 63;
		BuildWithPlayer({8.5f, 10.5f, 0.0f});
		// The first entry of the monsters map; the check that the player's shot hits this id
		// depends on it being the placed monster.
		monster_id_ = map_->GetMonsters().begin()->first;
		Step(); // the moving wall takes its place
	}

	uint32_t column_ = 0, wall_ = 0;
	uint16_t monster_id_ = 0;
};

TEST_F(TraceShotTest, NearestHitWinsAndTheShooterIsSkipped)
{
	struct Case
	{
		float from_x;
		uint16_t skip;
		float max_length;
		Kind kind;
		float hit_x;
	};
	const float c_far = 1.0e30f;
	// Expected hit points lie on the body's edge: the player at 8.5 less its radius 0.234375, the
	// monster at 9.5 less 0.3 giving 9.2, and the column at 11.5 less 0.5 giving 11.0. From 5.5
	// the ray passes the grate at 6.5, but with a length of 2 it stops before the player's edge at
	// about 8.27.
	const Case cases[] = {
		{5.5f, 0, c_far, Kind::Monster, 8.5f - 0.234375f},
		{5.5f, 0, 2.0f, Kind::None, 0.0f},
		{8.5f, 1, c_far, Kind::Monster, 9.2f}, // from inside the player, skipping nobody of that id
		{10.0f, 0, c_far, Kind::Model, 11.0f},
		{12.5f, 0, c_far, Kind::StaticWall, 13.0f},
		{13.5f, 0, c_far, Kind::DynamicWall, 14.0f},
		{14.5f, 0, c_far, Kind::None, 0.0f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.from_x);
		const MapHitResult hit = map_->TraceShot({c.from_x, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, c.max_length, c.skip);
		EXPECT_EQ(c.kind, hit.object_type);
		if (c.kind != Kind::None)
		{
			EXPECT_NEAR(c.hit_x, hit.pos.x, 0.02f); // the monster may have taken a step
		}
	}

	// Same start as the third case but skipping the player's id, so the result must name the
	// monster.
	const MapHitResult from_player =
		map_->TraceShot({8.5f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, c_far, player_id_);
	EXPECT_EQ(Kind::Monster, from_player.object_type);
	EXPECT_EQ(monster_id_, from_player.object_index) << "the shooter's own body is passed";
	EXPECT_EQ(column_, map_->TraceShot({10.0f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, c_far, 0).object_index);
	EXPECT_EQ(wall_, map_->TraceShot({12.5f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, c_far, 0).object_index);
}

TEST_F(TraceShotTest, FloorAndCeilingCountExceptWhereTheyAreHoles)
{
	const Vec3 down = Vec3(0.0f, 0.0f, -1.0f), up = Vec3(0.0f, 0.0f, 1.0f);
	// Started at height 1 in an open cell, a downward ray meets the floor at z 0 with index 0, and
	// an upward one meets the ceiling with index 1.
	MapHitResult hit = map_->TraceShot({30.5f, 30.5f, 1.0f}, down, 1.0e30f, 0);
	EXPECT_EQ(Kind::FloorOrCeiling, hit.object_type);
	EXPECT_EQ(0u, hit.object_index);
	EXPECT_EQ(0.0f, hit.pos.z);
	hit = map_->TraceShot({30.5f, 30.5f, 1.0f}, up, 1.0e30f, 0);
	EXPECT_EQ(Kind::FloorOrCeiling, hit.object_type);
	EXPECT_EQ(1u, hit.object_index);

	EXPECT_EQ(Kind::None, map_->TraceShot({20.5f, 10.5f, 1.0f}, down, 1.0e30f, 0).object_type) << "floor texture 62";
	EXPECT_EQ(Kind::None, map_->TraceShot({21.5f, 10.5f, 1.0f}, up, 1.0e30f, 0).object_type) << "ceiling texture 63";
	// x 70.5 lies beyond the 64-cell grid.
	EXPECT_EQ(Kind::None, map_->TraceShot({70.5f, 10.5f, 1.0f}, down, 1.0e30f, 0).object_type) << "no floor outside the grid";
}

} // namespace
} // namespace Varkhold
