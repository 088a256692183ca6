/*
 * Runs a Server and a Client in one process, joined by a LoopbackBuffer, under a hand-driven
 * clock. SinglePlayerGame owns every part. Each Frame advances the clock by one sixtieth of a
 * second and then runs the server loop and the client loop once. The tests check joining, movement
 * direction, pause timing, save and load, and disconnection.
 */
#include "client/map_state.h"
#include "client_fixture.h"
#include "common/math_utils.h"
#include "resources/map_data.h"
#include "server/game_mode.h"
#include "server/monster_base.h"
#include "server/player.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

// One step at 60 frames per second.
constexpr double c_frame = 1.0 / 60.0;

// A single-player game as the host makes it: a local server and a client
// joined by the loopback buffer, on sample level 1.
class SinglePlayerGame
{
public:
	// Members are built in declaration order, so factory exists before shared_drawers is made from
	// it.
	SinglePlayerGame()
		: shared_drawers(std::make_shared<SharedDrawers>(factory))
		, loopback(std::make_shared<LoopbackBuffer>())
	{
		server = std::make_unique<Server>(commands, game.resources, game.map_loader, loopback, nullptr);
		client = std::make_unique<Client>(settings, commands, game.resources, game.map_loader, factory, shared_drawers, nullptr, nullptr);
		settings.SetInt("in_key_forward", int(KeyCode::W));
	}

	~SinglePlayerGame()
	{
		client.reset();
		server.reset();
	}

	// When the server cannot change map, this returns false without connecting the client.
	bool Start(uint32_t map_number)
	{
		if (!server->ChangeMap(map_number, c_difficulty_normal, GameMode::SinglePlayer, false))
			return false;
		Join();
		return true;
	}

	// The tests expect the map and the player id to be in place after these two frames.
	void Join()
	{
		loopback->RequestConnect();
		client->SetConnection(loopback->GetClientSideConnection());
		Frame();
		Frame();
	}

	void Frame(const InputState& input = {}, bool paused = false)
	{
		clock.Advance(c_frame);
		server->Loop(paused);
		client->Loop(input, paused);
	}

	void Frames(unsigned count, const InputState& input = {})
	{
		for (unsigned i = 0; i < count; ++i)
			Frame(input);
	}

	const MonsterBase& ServerPlayer() const { return *server->GetConnectedPlayer(0); }

	// Declared first, so the clock hook is set before everything else and removed last.
	ScopedTestClock clock;
	Settings settings{"client_server_test.cfg"};
	CommandsProcessor commands{settings};
	SampleGame game;
	RecordingDrawersFactory factory;
	std::shared_ptr<SharedDrawers> shared_drawers;
	std::shared_ptr<LoopbackBuffer> loopback;
	std::unique_ptr<Server> server;
	std::unique_ptr<Client> client;
};

TEST(ClientWithServer, JoinsTheLevel)
{
	SinglePlayerGame game;
	ASSERT_TRUE(game.Start(1));
	ASSERT_NE(game.client->GetMapState(), nullptr);
	EXPECT_EQ(game.client->GetMapState()->GetMapData()->number, 1u);
	ASSERT_EQ(game.server->GetConnectedPlayersCount(), 1u);
	EXPECT_NE(game.client->GetPlayerMonsterId(), 0);
	EXPECT_EQ(game.client->GetPlayerMonsterId(), game.server->GetConnectedPlayerId(0));
	// The client's player position matches the server's within 0.01.
	EXPECT_NEAR((game.client->GetPlayerPosition() - game.ServerPlayer().Position()).Length(), 0.0f, 0.01f);
	EXPECT_GT(game.client->GetPlayerState().health, 0);
	EXPECT_FALSE(game.client->GetMapState()->GetMonsters().empty());

	game.factory.log->Clear();
	game.client->Draw();
	EXPECT_EQ(game.factory.log->Count("Map.Draw"), 1u);
	// The map draw skips the player's own monster.
	EXPECT_EQ(game.factory.log->skipped_monster_id, game.client->GetPlayerMonsterId());
}

TEST(ClientWithServer, ForwardKeyMovesAlongTheSpawnAngle)
{
	SinglePlayerGame game;
	ASSERT_TRUE(game.Start(1));
	const float spawn_angle = game.ServerPlayer().Angle();
	// The client's yaw is a quarter turn behind the spawn angle. For example, a spawn angle of
	// pi/2 gives a yaw of 0.
	EXPECT_NEAR(NormalizeAngle(game.client->GetMovementController().GetYaw() + c_pi / 2), NormalizeAngle(spawn_angle), 1e-3f);

	const Vec3 start = game.client->GetPlayerPosition();
	game.Frames(30, KeysInput({KeyCode::W}));
	const Vec3 moved = game.client->GetPlayerPosition() - start;
	ASSERT_GT(moved.xy().Length(), 0.1f);
	const Vec2 direction = moved.xy() / moved.xy().Length();
	// After 30 frames of the forward key, the direction of travel matches the spawn angle within
	// 0.05 on each axis.
	EXPECT_NEAR(direction.x, std::cos(spawn_angle), 0.05f);
	EXPECT_NEAR(direction.y, std::sin(spawn_angle), 0.05f);
	// The client shows where the server put the player.
	EXPECT_NEAR((game.client->GetPlayerPosition() - game.ServerPlayer().Position()).xy().Length(), 0.0f, 0.01f);
}

TEST(ClientWithServer, PauseKeepsTheClientBehind)
{
	SinglePlayerGame game;
	ASSERT_TRUE(game.Start(1));
	const Time server_time = game.server->GetServerTime();
	game.Frame({}, true);
	const Time pause_start = game.clock.Now();
	for (int i = 0; i < 60; ++i)
		game.Frame({}, true);
	EXPECT_EQ(game.server->GetServerTime(), server_time);
	// The whole pause is taken out of the client's clock.
	game.Frame();
	// The real clock is now pause_start plus 61 frames, yet the client reports pause_start.
	EXPECT_EQ(game.client->GetCurrentTime(), pause_start);
	game.Frame();
	EXPECT_EQ(game.client->GetCurrentTime(), pause_start + Time::FromSeconds(c_frame));
}

TEST(ClientWithServer, SaveAndLoadHandOverThePosition)
{
	SaveLoadBuffer buffer;
	SaveComment comment{};
	{
		SinglePlayerGame game;
		ASSERT_TRUE(game.Start(1));
		game.Frames(10);
		// The server writes first and the client appends. Loading reads in the same order through
		// one shared position, which must end at buffer.size().
		game.server->Save(buffer);
		const size_t server_part = buffer.size();
		ASSERT_GT(server_part, 0u);
		ASSERT_TRUE(game.client->Save(buffer, comment));
		ASSERT_GT(buffer.size(), server_part);
	}

	SinglePlayerGame game;
	uint32_t position = 0;
	ASSERT_TRUE(game.server->Load(buffer, position));
	ASSERT_GT(position, 0u);
	ASSERT_TRUE(game.client->Load(buffer, position));
	EXPECT_EQ(position, buffer.size());
	// No Start here: the loaded server already has its map.
	game.Join();
	ASSERT_NE(game.client->GetMapState(), nullptr);
	EXPECT_EQ(game.client->GetMapState()->GetMapData()->number, 1u);
}

TEST(ClientWithServer, DisconnectLeavesNoMap)
{
	SinglePlayerGame game;
	ASSERT_TRUE(game.Start(1));
	game.server->DisconnectAllClients();
	// Both sides are disconnected, and one frame is enough for the client to notice.
	game.loopback->RequestDisconnect();
	game.Frame();
	EXPECT_TRUE(game.client->Disconnected());
	EXPECT_EQ(game.client->GetMapState(), nullptr);
	game.factory.log->Clear();
	game.client->Draw();
	// With no map, Draw records nothing at all.
	EXPECT_TRUE(game.factory.log->calls.empty());
}

} // namespace

} // namespace Varkhold
