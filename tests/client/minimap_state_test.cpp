/*
 * Tests MinimapState, which marks static and dynamic walls once the player has seen them. Each
 * Update looks from a position and angle, and the result is one flag per wall, in wall order. The
 * fixture replaces the test level's walls, and one MapData is shared by the MapState and the
 * minimap. Dynamic walls are checked at the positions the MapState currently holds, and marks
 * build up over updates rather than being recomputed.
 */
#include "client/map_state.h"
#include "client/minimap_state.h"
#include "common/log.h"
#include "net/message_encoding.h"
#include "test_data.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

struct MinimapFixture
{
	// Walls are replaced before map_data is shared, because MapState and MinimapState both read
	// the same data.
	explicit MinimapFixture(std::vector<MapData::Wall> static_walls, std::vector<MapData::Wall> dynamic_walls = {})
	{
		auto data = MakeTestMapData();
		data->static_walls = std::move(static_walls);
		data->dynamic_walls = std::move(dynamic_walls);
		map_data = data;
		map_state = std::make_unique<MapState>(map_data, MakeTestResources(), Time());
		minimap = std::make_unique<MinimapState>(map_data);
	}

	// The player at (32, 32), looking along +y.
	void Update() { minimap->Update(*map_state, Vec2(32.0f, 32.0f), 0.0f); }

	// Returns a copy, so a result taken before a later Update does not change.
	std::vector<bool> Static() const { return minimap->GetStaticWallsVisibility(); }

	std::shared_ptr<const MapData> map_data;
	std::unique_ptr<MapState> map_state;
	std::unique_ptr<MinimapState> minimap;
};

// Only the wall ahead is marked: behind, to either side outside the 90 degree view, and closer
// than the near line all stay unmarked.
TEST(MinimapState, WallsOutsideTheViewAreNotMarked)
{
	MinimapFixture fixture({
		MakeWall({31, 34}, {33, 34}, 1), // ahead
		MakeWall({31, 30}, {33, 30}, 1), // behind
		MakeWall({40, 31}, {40, 33}, 1), // to the right, outside 90 degrees
		MakeWall({24, 33}, {24, 35}, 1), // to the left, outside
		MakeWall({31, 32.03f}, {33, 32.03f}, 1), // nearer than the near line
	});
	fixture.Update();
	EXPECT_EQ(fixture.Static(), (std::vector<bool>{true, false, false, false, false}));
}

TEST(MinimapState, HiddenWallsAndSingleColumns)
{
	MinimapFixture fixture({
		MakeWall({31, 34}, {33, 34}, 1), // near: columns 80 to 239
		MakeWall({31.5f, 36}, {32.5f, 36}, 1), // hidden behind it in every column
		MakeWall({31, 36}, {34.02f, 36}, 1), // shows in column 240 alone
	});
	fixture.Update();
	EXPECT_EQ(fixture.Static(), (std::vector<bool>{true, false, true}));
}

// Texture 87 is never marked while 86 is, so the limit lies between them.
TEST(MinimapState, HighTexturesAreNeverMarked)
{
	MinimapFixture fixture({MakeWall({31, 34}, {33, 34}, 87), MakeWall({31, 36}, {33, 36}, 86)});
	fixture.Update();
	EXPECT_EQ(fixture.Static(), (std::vector<bool>{false, true}));
}

// Both dynamic walls start far from the player at y 10 to 12. Moving wall 1 to y = 34 puts it
// between the player and the static wall at y = 40.
TEST(MinimapState, DynamicWallsAtTheirCurrentPlace)
{
	const std::vector<MapData::Wall> static_walls{MakeWall({31, 40}, {33, 40}, 1)};
	const std::vector<MapData::Wall> dynamic_walls{MakeWall({10, 10}, {11, 10}, 1), MakeWall({10, 12}, {11, 12}, 1)};
	// The server moves dynamic wall 1 in front of the player.
	Messages::DynamicWallState move;
	move.wall_index = 1;
	move.vertex0 = Position2ToMessagePosition(Vec2(30, 34));
	move.vertex1 = Position2ToMessagePosition(Vec2(34, 34));
	move.texture_id = 1;

	MinimapFixture seen_first(static_walls, dynamic_walls);
	seen_first.Update();
	EXPECT_EQ(seen_first.Static(), std::vector<bool>{true});
	EXPECT_EQ(seen_first.minimap->GetDynamicWallsVisibility(), (std::vector<bool>{false, false}));
	seen_first.map_state->ProcessDynamicWallState(move);
	seen_first.Update();
	// Marks made before stay.
	EXPECT_EQ(seen_first.Static(), std::vector<bool>{true});
	EXPECT_EQ(seen_first.minimap->GetDynamicWallsVisibility(), (std::vector<bool>{false, true}));

	// When the move comes before the first Update, the moved wall hides the static wall behind it,
	// so that wall is never marked.
	MinimapFixture hidden(static_walls, dynamic_walls);
	hidden.map_state->ProcessDynamicWallState(move);
	hidden.Update();
	EXPECT_EQ(hidden.Static(), std::vector<bool>{false});
	EXPECT_EQ(hidden.minimap->GetDynamicWallsVisibility(), (std::vector<bool>{false, true}));
}

// Matching sizes replace both flag vectors without logging. A size mismatch leaves both vectors
// unchanged and logs one line, which is caught through the log listener.
TEST(MinimapState, SetStateChecksSizes)
{
	MinimapFixture fixture({MakeWall({31, 34}, {33, 34}, 1), MakeWall({31, 36}, {33, 36}, 1)}, {MakeWall({10, 10}, {11, 10}, 1)});
	std::vector<std::string> lines;
	Log::SetLogListener([&](std::string line) { lines.push_back(std::move(line)); });

	fixture.minimap->SetState({true, false}, {true});
	EXPECT_EQ(fixture.Static(), (std::vector<bool>{true, false}));
	EXPECT_TRUE(lines.empty());

	fixture.minimap->SetState({false}, {false});
	EXPECT_EQ(fixture.Static(), (std::vector<bool>{true, false}));
	EXPECT_EQ(fixture.minimap->GetDynamicWallsVisibility(), std::vector<bool>{true});
	EXPECT_EQ(lines, std::vector<std::string>{"Invalide minimap state"});
}

} // namespace

} // namespace Varkhold
