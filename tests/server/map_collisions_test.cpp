/*
 * Tests CollisionIndex, which files static walls and models into the cells of a 64 by 64 grid, and
 * the map queries built on it: CollideWithMap, CanSee and GetFloorLevel. CellsHolding scans every
 * cell to find where one element was filed. MapCollisionsTest builds a Map from map_data_ after
 * each test has added its walls and models, and ticks it once so the dynamic walls are in place.
 * Collide then runs one collision step for an actor of height 0.9 and radius 0.25, leaving
 * on_floor_ and restriction_ for the checks.
 */
#include "server/collision_index.h"
#include "server/map.h"

#include "test_map_data.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

// Brute force over all 4096 cells; returns the (x, y) pairs whose element list holds the given
// kind and index.
std::set<std::pair<int, int>> CellsHolding(const CollisionIndex& index, CollisionIndex::ElementKind kind, uint32_t element)
{
	std::set<std::pair<int, int>> cells;
	for (int y = 0; y < 64; ++y)
		for (int x = 0; x < 64; ++x)
			index.ForEachElementInCell(x, y, [&](const CollisionIndex::Element& e)
			{
				if (e.kind == kind && e.index == element)
					cells.insert({x, y});
			});
	return cells;
}

TEST(CollisionIndex, WallsByMajorAxisModelsBySquareOthersUnindexed)
{
	auto map_data = MakeEmptyMapData();
	// Spans more in x than in y, so it is filed per x column from 1 to 4; column 2 holds both rows
	// 1 and 2.
	AddStaticWall(*map_data, 1.5f, 1.5f, 4.5f, 2.5f, c_texture_solid); // mostly along x
	AddStaticWall(*map_data, 7.0f, 7.0f, 7.0f, 7.0f, c_texture_solid); // zero length
	// x stays in column 20, so the wall is filed in rows 20 to 23 whichever way it runs.
	AddStaticWall(*map_data, 20.2f, 23.0f, 20.8f, 20.0f, c_texture_solid); // mostly along y, backwards
	AddModel(*map_data, 10.5f, 10.5f, c_model_column);
	AddModel(*map_data, 12.5f, 12.5f, c_model_breakable);
	AddModel(*map_data, 14.5f, 14.5f, c_model_column, 7, true);
	AddModel(*map_data, 16.5f, 16.5f, 77); // unknown kind
	// Near the grid's corner; cells past the edge are clamped away, leaving only (63, 0).
	AddModel(*map_data, 63.8f, 0.2f, c_model_column); // at the border
	const CollisionIndex index(*map_data);

	using Kind = CollisionIndex::ElementKind;
	EXPECT_EQ((std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 2}}), CellsHolding(index, Kind::StaticWall, 0));
	EXPECT_TRUE(CellsHolding(index, Kind::StaticWall, 1).empty()) << "a wall of zero length is never indexed";
	EXPECT_EQ((std::set<std::pair<int, int>>{{20, 20}, {20, 21}, {20, 22}, {20, 23}}), CellsHolding(index, Kind::StaticWall, 2));
	EXPECT_EQ((std::set<std::pair<int, int>>{{10, 10}, {11, 10}, {10, 11}, {11, 11}}), CellsHolding(index, Kind::StaticModel, 0));
	EXPECT_EQ((std::set<std::pair<int, int>>{{63, 0}}), CellsHolding(index, Kind::StaticModel, 4)) << "clamped to the grid";
	// Models 1 (breakable), 2 (the one built with 7, true) and 3 (unknown kind) go to a separate
	// list instead of cells.
	EXPECT_EQ((std::vector<uint16_t>{1, 2, 3}), index.GetUnindexedModels());
	EXPECT_TRUE(CellsHolding(index, Kind::StaticModel, 1).empty());

	int visits = 0;
	// Coordinates outside the grid on either side visit nothing.
	index.ForEachElementInCell(-1, 5, [&](const CollisionIndex::Element&) { ++visits; });
	index.ForEachElementInCell(64, 5, [&](const CollisionIndex::Element&) { ++visits; });
	EXPECT_EQ(0, visits) << "no cells outside the grid";
}

class MapCollisionsTest : public ::testing::Test
{
protected:
	// Builds the Map from map_data_, so walls and models must be added before the call.
	void Build()
	{
		map_ = std::make_unique<Map>(
			c_difficulty_normal, GameMode::SinglePlayer, map_data_, resources_, Time(), Map::MapEndCallback());
		// The first tick puts the dynamic walls into place.
		map_->Tick(Time::FromInternalRepresentation(100), Time::FromInternalRepresentation(100));
	}

	// Clears restriction_ first, so it reflects this call only; dt is the time step passed to
	// CollideWithMap.
	Vec3 Collide(const Vec3& position, float dt = 0.1f)
	{
		restriction_.Clear();
		return CollideWithMap(*map_, position, 0.9f, 0.25f, Time::FromSeconds(double(dt)), on_floor_, restriction_);
	}

	std::shared_ptr<MapData> map_data_ = MakeEmptyMapData();
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
	std::unique_ptr<Map> map_;
	bool on_floor_ = false;
	MovementRestriction restriction_;
};

TEST_F(MapCollisionsTest, WallsByTheirPassFlags)
{
	AddStaticWall(*map_data_, 5.0f, 10.0f, 5.0f, 0.0f, c_texture_solid);
	AddStaticWall(*map_data_, 10.0f, 10.0f, 10.0f, 0.0f, c_texture_walk_through);
	AddStaticWall(*map_data_, 15.0f, 10.0f, 15.0f, 0.0f, c_texture_shoot_through);
	Build();

	struct Case
	{
		const char* name;
		Vec3 position;
		Vec3 expected;
	};
	const Case cases[] = {
		{"solid", {5.1f, 5.0f, 0.0f}, {5.25f, 5.0f, 0.0f}},
		{"exactly at the radius", {5.25f, 5.0f, 0.0f}, {5.25f, 5.0f, 0.0f}},
		{"walk-through", {10.1f, 5.0f, 0.0f}, {10.1f, 5.0f, 0.0f}},
		{"shoot-through is still solid", {14.9f, 5.0f, 0.0f}, {14.75f, 5.0f, 0.0f}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The wall at x 5 pushes a centre at 5.1 out to 5.25, the radius away. Walk-through walls
		// let the centre stay, and shoot-through walls still block.
		const Vec3 result = Collide(c.position);
		EXPECT_NEAR(c.expected.x, result.x, 1e-5f);
		EXPECT_NEAR(c.expected.y, result.y, 1e-5f);
		EXPECT_TRUE(on_floor_);
	}
	// After the push, the single recorded normal blocks motion toward the wall (-x) but not along
	// it.
	Collide({5.1f, 5.0f, 0.0f});
	ASSERT_EQ(1u, restriction_.Count());
	EXPECT_TRUE(restriction_.IsBlocked({-1.0f, 0.0f}));
	EXPECT_FALSE(restriction_.IsBlocked({0.0f, 1.0f}));
}

TEST_F(MapCollisionsTest, StepsUpOntoALowModelAtTwoAndAHalfUnitsPerSecond)
{
	AddModel(*map_data_, 20.5f, 20.5f, c_model_step);
	Build();

	Vec3 position(20.5f, 20.0f, 0.0f);
	// Climbing the step from floor 0 at 2.5 units per second gives 0.25 after 0.1 s; the next step
	// is capped at the top, 0.3.
	position = Collide(position, 0.1f);
	EXPECT_NEAR(0.25f, position.z, 1e-5f);
	EXPECT_FALSE(on_floor_) << "still climbing";
	position = Collide(position, 0.1f);
	EXPECT_NEAR(0.3f, position.z, 1e-5f);
	EXPECT_TRUE(on_floor_) << "arrived on top";
	EXPECT_EQ(0u, restriction_.Count());
	EXPECT_NEAR(20.0f, position.y, 1e-6f) << "not pushed aside";
}

TEST_F(MapCollisionsTest, TallModelPushesAsideAndHangingModelPushesDown)
{
	AddModel(*map_data_, 20.5f, 20.5f, c_model_column);
	AddModel(*map_data_, 30.5f, 30.5f, c_model_lamp);
	Build();

	// Starting 0.1 inside the column's reach from below, the actor ends at y 19.75, 0.75 short of
	// the centre, with one blocking normal facing +y.
	const Vec3 aside = Collide({20.5f, 19.9f, 0.0f});
	EXPECT_NEAR(20.5f - 0.75f, aside.y, 1e-5f);
	ASSERT_EQ(1u, restriction_.Count());
	EXPECT_TRUE(restriction_.IsBlocked({0.0f, 1.0f}));

	// Under the lamp (1.7 .. 2.0) an actor of height 0.9 at z 0.9 is pushed down.
	const Vec3 down = Collide({30.5f, 30.5f, 0.9f}, 0.1f);
	EXPECT_NEAR(0.8f, down.z, 1e-5f);
	EXPECT_NEAR(30.5f, down.x, 1e-6f);
}

TEST_F(MapCollisionsTest, DynamicWallsOneSidedAndTwoSided)
{
	// Both walls run from (x, 10) to (x, 0): their front (normal) side is +x.
	AddDynamicWall(*map_data_, 5.0f, 10.0f, 5.0f, 0.0f, c_texture_solid);
	AddDynamicWall(*map_data_, 15.0f, 10.0f, 15.0f, 0.0f, c_texture_two_sided);
	Build();

	// From behind, a one-sided wall lets the actor pass, while a two-sided one pushes it back to
	// 14.75.
	EXPECT_NEAR(5.25f, Collide({5.1f, 5.0f, 0.0f}).x, 1e-5f) << "one-sided, front";
	EXPECT_NEAR(4.9f, Collide({4.9f, 5.0f, 0.0f}).x, 1e-5f) << "one-sided, back: passes";
	EXPECT_NEAR(15.25f, Collide({15.1f, 5.0f, 0.0f}).x, 1e-5f) << "two-sided, front";
	EXPECT_NEAR(14.75f, Collide({14.9f, 5.0f, 0.0f}).x, 1e-5f) << "two-sided, back";
}

TEST_F(MapCollisionsTest, FloorAndCeiling)
{
	Build();
	// Below the floor, z is raised to 0. From 1.5 the actor is held under the ceiling, so that z
	// plus the height 0.9 gives 2.0.
	EXPECT_EQ(0.0f, Collide({3.0f, 3.0f, -0.5f}).z);
	EXPECT_TRUE(on_floor_);
	EXPECT_NEAR(1.1f, Collide({3.0f, 3.0f, 1.5f}).z, 1e-6f);
	EXPECT_FALSE(on_floor_);
}

TEST_F(MapCollisionsTest, OutsideTheGridAndNonFinitePositionsAreSafe)
{
	AddStaticWall(*map_data_, 0.0f, 0.0f, 0.0f, 10.0f, c_texture_solid);
	Build();
	// These calls only have to complete; their results are not checked.
	Collide({-100.0f, 5.0f, 0.0f});
	Collide({1000.0f, 1000.0f, 0.0f});
	const float nan = std::numeric_limits<float>::quiet_NaN();
	Collide({nan, nan, 0.0f});
	// A NaN endpoint sees nothing.
	EXPECT_FALSE(map_->CanSee({nan, 1.0f, 1.0f}, {5.0f, 5.0f, 1.0f}));
	// A line lying fully outside the grid has nothing to hit.
	EXPECT_TRUE(map_->CanSee({-50.0f, -50.0f, 1.0f}, {200.0f, -50.0f, 1.0f}));
	// A NaN position reports floor level 0.
	EXPECT_EQ(0.0f, map_->GetFloorLevel({nan, 3.0f}, 0.2f));
}

TEST_F(MapCollisionsTest, SightThroughShootThroughWallsButNotSolidOnes)
{
	AddStaticWall(*map_data_, 5.0f, 10.0f, 5.0f, 0.0f, c_texture_solid);
	AddStaticWall(*map_data_, 5.0f, 30.0f, 5.0f, 20.0f, c_texture_shoot_through);
	AddModel(*map_data_, 5.5f, 45.5f, c_model_column);
	AddModel(*map_data_, 5.5f, 55.5f, c_model_column, 7, true); // moving: unindexed
	AddDynamicWall(*map_data_, 5.0f, 40.0f, 5.0f, 35.0f, c_texture_solid);
	Build();

	struct Case
	{
		const char* name;
		Vec3 from, to;
		bool visible;
	};
	const Case cases[] = {
		{"solid wall", {2.0f, 5.0f, 1.0f}, {8.0f, 5.0f, 1.0f}, false},
		{"short of the wall", {2.0f, 5.0f, 1.0f}, {4.9f, 5.0f, 1.0f}, true},
		{"shoot-through wall", {2.0f, 25.0f, 1.0f}, {8.0f, 25.0f, 1.0f}, true},
		{"column", {2.0f, 45.5f, 1.0f}, {9.0f, 45.5f, 1.0f}, false},
		{"over the column", {2.0f, 45.5f, 1.95f}, {9.0f, 45.5f, 1.95f}, true},
		{"unindexed column", {2.0f, 55.5f, 1.0f}, {9.0f, 55.5f, 1.0f}, false},
		{"dynamic wall", {2.0f, 37.0f, 1.0f}, {8.0f, 37.0f, 1.0f}, false},
		{"diagonal past the wall's end", {2.0f, 12.0f, 1.0f}, {8.0f, 10.5f, 1.0f}, true},
		{"same point", {5.0f, 5.0f, 1.0f}, {5.0f, 5.0f, 1.0f}, true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.visible, map_->CanSee(c.from, c.to)) << c.name;
}

TEST_F(MapCollisionsTest, FloorLevelCountsLowModelsWhateverTheDifficulty)
{
	AddModel(*map_data_, 20.5f, 20.5f, c_model_step, c_difficulty_hard); // absent on normal
	AddModel(*map_data_, 30.5f, 30.5f, c_model_column);
	Build();
	// The hard-only step is absent on normal difficulty, so its model id is invalid.
	EXPECT_EQ(MapStaticModel::c_invalid_model_id, map_->GetStaticModels()[0].model_id);
	// Its floor still counts: GetFloorLevel returns 0.3 at its centre.
	EXPECT_FLOAT_EQ(0.3f, map_->GetFloorLevel({20.5f, 20.5f}, 0.0f));
	// 19.9 plus radius 0.2 reaches past y 20 and counts; 19.7 plus 0.1 stops at 19.8 and does not.
	EXPECT_FLOAT_EQ(0.3f, map_->GetFloorLevel({20.5f, 19.9f}, 0.2f)) << "the circle overlaps the square";
	EXPECT_FLOAT_EQ(0.0f, map_->GetFloorLevel({20.5f, 19.7f}, 0.1f));
	EXPECT_FLOAT_EQ(0.0f, map_->GetFloorLevel({30.5f, 30.5f}, 0.0f)) << "tall models are no floor";
}

} // namespace
} // namespace Varkhold
