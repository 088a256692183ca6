#include "client/map_state.h"
#include "client_fixture.h"
#include "resources/map_data.h"
#include "net/net.h"
#include "net/server_listener.h"
#include "server/game_mode.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

// A server listening on 127.0.0.1 and a client that joins it over real
// sockets, as "runserver" and "connect" set them up.
TEST(ClientOverNetwork, JoinsADeathmatchServerAndPlays)
{
	ScopedTestClock clock;
	Settings settings{"client_network_test.cfg"};
	settings.SetInt("in_key_forward", int(KeyCode::W));
	CommandsProcessor commands{settings};
	SampleGame game;
	Net net;

	// The system picks the TCP port; UDP ports are taken from a range that
	// differs between concurrently running test programs.
	const uint16_t first_udp_port = uint16_t(30000 + getpid() % 20000);
	auto listener = std::make_shared<ServerListener>(0, first_udp_port);
	ASSERT_TRUE(listener->IsOk());
	Server server(commands, game.resources, game.map_loader, listener, nullptr);
	ASSERT_TRUE(server.ChangeMap(1, c_difficulty_normal, GameMode::Deathmatch, false));

	IConnectionPtr connection;
	std::atomic<bool> connect_done = false;
	std::thread connect_thread([&]
	{
		connection = net.ConnectToServer(NetAddress{0x7F000001, listener->GetTcpPort()}, 0, 0);
		connect_done = true;
	});
	// The server answers the handshake from its loop; nothing else runs meanwhile.
	for (unsigned i = 0; i < 10'000'000 && listener->PendingClientsCount() == 0 && !connect_done; ++i)
	{
		server.Loop(false);
		std::this_thread::yield();
	}
	connect_thread.join();
	ASSERT_NE(connection, nullptr);

	RecordingDrawersFactory factory;
	auto shared_drawers = std::make_shared<SharedDrawers>(factory);
	Client client(settings, commands, game.resources, game.map_loader, factory, shared_drawers, nullptr, nullptr);
	client.SetConnection(connection);

	const auto frame = [&](const InputState& input)
	{
		clock.Advance(1.0 / 60.0);
		server.Loop(false);
		client.Loop(input, false);
	};
	for (unsigned i = 0; i < 100 && (client.GetMapState() == nullptr || client.GetPlayerMonsterId() == 0); ++i)
		frame({});
	ASSERT_NE(client.GetMapState(), nullptr);
	EXPECT_EQ(client.GetMapState()->GetMapData()->number, 1u);
	ASSERT_EQ(server.GetConnectedPlayersCount(), 1u);
	EXPECT_EQ(client.GetPlayerMonsterId(), server.GetConnectedPlayerId(0));

	// Moves and their results travel unreliably now; the player walks.
	const Vec3 start = client.GetPlayerPosition();
	for (unsigned i = 0; i < 30; ++i)
		frame(KeysInput({KeyCode::W}));
	EXPECT_GT((client.GetPlayerPosition() - start).xy().Length(), 0.1f);
	EXPECT_FALSE(client.Disconnected());

	// The server goes away: the client sees the disconnection and stops its map.
	server.DisconnectAllClients();
	for (unsigned i = 0; i < 100 && !client.Disconnected(); ++i)
		frame({});
	EXPECT_TRUE(client.Disconnected());
	frame({}); // the loop after the one that noticed it
	EXPECT_EQ(client.GetMapState(), nullptr);
}

} // namespace

} // namespace Varkhold
