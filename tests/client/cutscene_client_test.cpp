/*
 * Checks how the client runs a cutscene requested with a map change. The level loads at once, but
 * the drawers show the scene level 99, and no PlayerMove is sent until the cutscene ends. The
 * server's messages are still read while it plays. A key press or Escape ends it and hands the
 * level to the drawers in the next Loop. Another map change, ReleaseDrawers or dropping the
 * connection also ends it, and after the disconnect nothing is drawn.
 */
#include "client/map_state.h"
#include "client_fixture.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

void ChangeMapWithCutscene(ClientFixture& f, uint32_t map_number)
{
	Messages::MapChange message;
	message.map_number = map_number;
	message.play_cutscene = 1;
	f.SendReliable(message);
	f.Loop();
}

// One host frame while the client has the input.
void Frame(ClientFixture& f, const SystemEvents& events = {})
{
	// Input goes in before the loop runs, so a key that ends the cutscene is seen in the same
	// frame.
	f.GetClient().ProcessEvents(events);
	f.Loop();
}

// The draw calls of one cutscene frame: the scene, its characters, then the text bar.
const std::vector<std::string> c_cutscene_frame{"Map.Draw", "Map.DrawMapRelatedModels", "Menu.DrawBriefBar"};

TEST(ClientCutscene, PlaysOverTheSceneLevelBeforeTheLevelStarts)
{
	ClientFixture f;
	DrawLog& log = *f.factory.log;
	log.Clear();
	ChangeMapWithCutscene(f, 1);

	// The level is loaded, but the drawers show the scene.
	EXPECT_TRUE(f.GetClient().PlayingCutscene());
	EXPECT_NE(f.GetClient().GetMapState(), nullptr);
	// The map drawer holds scene level 99, and the minimap gets no map while the cutscene plays.
	EXPECT_EQ(log.map_number, 99u);
	EXPECT_EQ(log.Count("Map.SetMap"), 1u);
	EXPECT_EQ(log.Count("Minimap.SetMap"), 0u);
	EXPECT_TRUE(f.ReceivedMoves().empty());

	// The server's messages are still read.
	Messages::PlayerState state;
	state.health = 55;
	f.SendPlayerState(state);
	EXPECT_EQ(f.GetClient().GetPlayerState().health, 55);

	log.Clear();
	f.GetClient().Draw();
	EXPECT_EQ(log.calls, c_cutscene_frame);
	// The five say slots are printed even before any say action has run.
	ASSERT_EQ(log.prints.size(), 5u);

	// The sample script: say, voice and a wave of 0.6 s; a delay of 1.5 s; a
	// camera move of 2 s; then it waits for a key.
	Frame(f);
	EXPECT_EQ(log.prints.size(), 5u);
	// 1 + 2 + 3 = 6 s is past the 0.6 + 1.5 + 2 = 4.1 s of timed steps. The cutscene still plays
	// because wait_key holds it.
	for (const double seconds : {1.0, 2.0, 3.0})
	{
		f.clock.Advance(seconds);
		Frame(f);
		EXPECT_TRUE(f.GetClient().PlayingCutscene()) << seconds;
	}
	EXPECT_TRUE(f.ReceivedMoves().empty());

	log.Clear();
	f.GetClient().ProcessEvents({KeyPress(KeyCode::A)});
	// The key ends the cutscene within ProcessEvents. The drawers and the first PlayerMove wait
	// for the Loop.
	EXPECT_FALSE(f.GetClient().PlayingCutscene());
	f.Loop();
	EXPECT_EQ(log.map_number, 1u);
	EXPECT_EQ(log.Count("Map.SetMap"), 1u);
	EXPECT_EQ(log.Count("Minimap.SetMap"), 1u);
	EXPECT_EQ(f.ReceivedMoves().size(), 1u);

	log.Clear();
	f.GetClient().Draw();
	EXPECT_EQ(log.Count("Map.DrawMapRelatedModels"), 0u);
	EXPECT_EQ(log.Count("Map.DrawWeapon"), 1u);
	EXPECT_EQ(log.Count("Map.Draw"), 1u);
	EXPECT_EQ(log.Count("Hud.DrawCrosshair"), 1u);
}

TEST(ClientCutscene, EscapeEndsItAndTheLevelStartsInTheNextLoop)
{
	ClientFixture f;
	ChangeMapWithCutscene(f, 1);
	Frame(f);
	f.factory.log->Clear();

	f.GetClient().ProcessEvents({KeyPress(KeyCode::Escape)});
	EXPECT_FALSE(f.GetClient().PlayingCutscene());
	f.Loop();
	EXPECT_EQ(f.factory.log->map_number, 1u);
	EXPECT_EQ(f.factory.log->Count("Minimap.SetMap"), 1u);
	// A second loop must not set the map again: Map.SetMap stays at one.
	f.Loop();
	EXPECT_EQ(f.factory.log->Count("Map.SetMap"), 1u);
}

TEST(ClientCutscene, LevelWithoutScriptStartsAtOnce)
{
	ClientFixture f;
	// Level 2 has no script, so the level starts in the same loop.
	ChangeMapWithCutscene(f, 2);
	EXPECT_FALSE(f.GetClient().PlayingCutscene());
	EXPECT_EQ(f.factory.log->map_number, 2u);
	EXPECT_EQ(f.factory.log->Count("Minimap.SetMap"), 1u);
}

TEST(ClientCutscene, EndsWithAnotherMapChangeVideoRestartOrDisconnect)
{
	{
		// The next level must not be drawn with the previous cutscene's scene.
		ClientFixture f;
		ChangeMapWithCutscene(f, 1);
		f.ChangeMap(2);
		EXPECT_FALSE(f.GetClient().PlayingCutscene());
		EXPECT_EQ(f.factory.log->map_number, 2u);
		f.factory.log->Clear();
		f.GetClient().Draw();
		EXPECT_EQ(f.factory.log->Count("Map.DrawMapRelatedModels"), 0u);
		EXPECT_EQ(f.factory.log->Count("Hud.DrawCrosshair"), 1u);
	}
	{
		ClientFixture f;
		ChangeMapWithCutscene(f, 1);
		f.GetClient().ReleaseDrawers();
		EXPECT_FALSE(f.GetClient().PlayingCutscene());
		f.GetClient().SetDrawers(f.factory);
		// New drawers get the level itself, not the scene, and no character is drawn.
		EXPECT_EQ(f.factory.log->map_number, 1u);
		f.factory.log->Clear();
		f.Loop();
		f.GetClient().Draw();
		EXPECT_EQ(f.factory.log->Count("Map.DrawMapRelatedModels"), 0u);
	}
	{
		ClientFixture f;
		ChangeMapWithCutscene(f, 1);
		f.GetClient().SetConnection(nullptr);
		EXPECT_FALSE(f.GetClient().PlayingCutscene());
		f.factory.log->Clear();
		f.GetClient().Draw();
		// With the connection gone there is no map left to draw.
		EXPECT_TRUE(f.factory.log->calls.empty());
	}
}

} // namespace

} // namespace Varkhold
