/*
 * Runs a whole Host over the sample archive, with a window, and drives it through console
 * commands, queued SDL key events and Loop calls. The tests cover single-player starts and ends
 * with go, new and disconnect, and how go and new read map and difficulty arguments. They also
 * cover saving and loading by slot and by file, listen and dedicated servers on free local ports,
 * pause by key and by menu, and a video restart that keeps the game. Commands take effect inside
 * ProcessCommand; anything that needs the client or server to settle is checked after frames run
 * through Loop. Results are read from the log file with LogContains and LogCount.
 */
#include "client/client.h"
#include "client/map_state.h"
#include "common/save_file.h"
#include "host/host_fixture.h"
#include "host/menu.h"
#include "resources/map_data.h"
#include "server/map.h"
#include "server/server.h"

#include <cmath>
#include <filesystem>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Varkhold
{

namespace
{

using HostGamesTest = HostFixture;

// A port nobody listens on right now, as the system hands it out.
uint16_t FreePort(const int type)
{
	// The zero-initialised address leaves the port at 0, so bind lets the system pick a free port;
	// getsockname reads it back, and closing the socket leaves the port for the host to bind.
	const int fd = socket(AF_INET, type, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	socklen_t length = sizeof(address);
	getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
	close(fd);
	return ntohs(address.sin_port);
}

// Runs frames until the client shows the map; false when it never does.
bool RunUntilClientHasMap(Host& host, const uint32_t map_number)
{
	// At most 200 frames; a false from Loop ends the wait as a failure.
	for (int i = 0; i < 200; ++i)
	{
		if (!host.Loop())
			return false;
		const Client* const client = host.GetClient();
		// The map counts as shown only when the client is connected, has map state for the wanted
		// map number and has been given a player monster with a non-zero id.
		if (client != nullptr && !client->Disconnected() && client->GetMapState() != nullptr &&
			client->GetMapState()->GetMapData()->number == map_number && client->GetPlayerMonsterId() != 0)
			return true;
	}
	return false;
}

void PressKey(const SDL_Scancode scancode, const SDL_Keycode key)
{
	// A press followed by a release, queued in SDL, so the next Loop reads them as one keystroke.
	SDL_Event event{};
	event.type = SDL_KEYDOWN;
	event.key.keysym.scancode = scancode;
	event.key.keysym.sym = key;
	event.key.state = SDL_PRESSED;
	ASSERT_EQ(SDL_PushEvent(&event), 1);
	event.type = SDL_KEYUP;
	event.key.state = SDL_RELEASED;
	ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST_F(HostGamesTest, GoStartsASinglePlayerGameThatDisconnectEnds)
{
	Host host(0, nullptr);
	EXPECT_TRUE(host.GetMenu()->IsActive());
	// Commands act at once: the menu closes and the local server is created inside ProcessCommand,
	// before any frame runs.
	host.GetCommandsProcessor().ProcessCommand("go 1");
	EXPECT_FALSE(host.GetMenu()->IsActive()) << "a game start closes the menu";
	EXPECT_TRUE(host.IsSingleplayerGameRunning());
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold - singleplayer");
	EXPECT_TRUE(LogContains("Create client\n"));
	EXPECT_TRUE(LogContains("Create local server\n"));
	EXPECT_TRUE(LogContains("Loading map 1\n"));
	ASSERT_TRUE(RunUntilClientHasMap(host, 1));
	EXPECT_EQ(host.GetServer()->GetConnectedPlayersCount(), 1u);

	// The client reports Disconnected at once; the server's map and player count are checked only
	// after frames have run.
	host.GetCommandsProcessor().ProcessCommand("disconnect");
	EXPECT_FALSE(host.IsSingleplayerGameRunning());
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold");
	EXPECT_TRUE(host.GetClient()->Disconnected());
	// The game background is drawn from now on; the objects stay for the next game.
	Frames(host, 3);
	EXPECT_EQ(host.GetServer()->GetMap(), nullptr);
	EXPECT_EQ(host.GetServer()->GetConnectedPlayersCount(), 0u);

	host.GetCommandsProcessor().ProcessCommand("go 2");
	ASSERT_TRUE(RunUntilClientHasMap(host, 2));
	// Each creation line appears once in the whole run, so the second game reused the first client
	// and local server.
	EXPECT_EQ(LogCount("Create client\n"), 1u);
	EXPECT_EQ(LogCount("Create local server\n"), 1u);
}

// One go or new command, the map and difficulty it should produce, and the log line it must add
// exactly once.
struct GoCase
{
	const char* command;
	bool starts; // else nothing runs afterwards
	uint32_t map_number;
	// Difficulty as the server reports it: in these cases an argument of 0 gives 1, 2 gives 4, and
	// a missing, negative or too large argument gives 2.
	uint32_t difficulty;
	const char* message;
};

TEST_F(HostGamesTest, GoAndNewArguments)
{
	const GoCase cases[] = {
		{"go 2 2", true, 2, 4, "Loading map 2\n"},
		{"go 1 0", true, 1, 1, "Loading map 1\n"},
		{"go 1 -1", true, 1, 2, "Loading map 1\n"},
		{"go 1 3", true, 1, 2, "Loading map 1\n"},
		{"new", true, 1, 2, "Loading map 1\n"},
		{"new 5", true, 1, 2, "Loading map 1\n"},
		{"new 0", true, 1, 1, "Loading map 1\n"},
		{"go", false, 0, 0, "Expected map number\n"},
		// Refused instead of wrapping to a huge number or reading as a new game.
		{"go -1", false, 0, 0, "Invalid map number \"-1\"\n"},
		{"go abc", false, 0, 0, "Invalid map number \"abc\"\n"},
		{"go 99999999999", false, 0, 0, "Invalid map number \"99999999999\"\n"},
		{"go 120", false, 0, 0, "Changing server map to 120\n"},
	};
	// One host serves every case, so each case leaves a game running for the next.
	Host host(0, nullptr);
	for (const GoCase& test_case : cases)
	{
		SCOPED_TRACE(test_case.command);
		// A game on another level runs before each case.
		host.GetCommandsProcessor().ProcessCommand(test_case.map_number == 2 ? "go 1" : "go 2");
		ASSERT_TRUE(host.IsSingleplayerGameRunning());
		// The log keeps growing over all cases, so the check counts how many more times the
		// message occurs: exactly one.
		const size_t before = LogCount(test_case.message);
		host.GetCommandsProcessor().ProcessCommand(test_case.command);
		EXPECT_EQ(LogCount(test_case.message), before + 1);
		if (test_case.starts)
		{
			EXPECT_TRUE(host.IsSingleplayerGameRunning());
			ASSERT_NE(host.GetServer()->GetMap(), nullptr);
			EXPECT_EQ(host.GetServer()->GetMap()->GetMapData().number, test_case.map_number);
			EXPECT_EQ(host.GetServer()->GetMap()->GetDifficulty(), test_case.difficulty);
		}
		else if (std::string(test_case.command) == "go 120")
		{
			// The server failed after the disconnect: no game is left.
			EXPECT_FALSE(host.IsSingleplayerGameRunning());
			EXPECT_EQ(host.GetWindowTitle(), "Varkhold");
		}
		else
			EXPECT_TRUE(host.IsSingleplayerGameRunning()) << "a refused command keeps the game";
		// A frame runs after each case and must not end the loop.
		ASSERT_TRUE(host.Loop());
	}
}

TEST_F(HostGamesTest, SaveToASlotAndLoadItBack)
{
	Host host(0, nullptr);
	// With no game running, save is refused and no file is written.
	host.GetCommandsProcessor().ProcessCommand("save first.vks");
	EXPECT_TRUE(LogContains("Can not save now\n"));
	EXPECT_FALSE(std::filesystem::exists("first.vks"));

	host.GetCommandsProcessor().ProcessCommand("go 1");
	ASSERT_TRUE(RunUntilClientHasMap(host, 1));
	Frames(host, 5);
	// Slot 3 is written as saves/save_03.vks, with the slot number in two digits.
	host.SaveGame(3);
	EXPECT_TRUE(LogContains("Save game\n"));
	EXPECT_TRUE(LogContains("Game saved\n"));
	ASSERT_TRUE(std::filesystem::exists("saves/save_03.vks"));
	const Vec3 saved_position = host.GetClient()->GetPlayerPosition();

	SaveComment comments[10];
	// Fills all ten slots; only slot 3 gets a comment, and an empty slot's comment starts with a
	// zero byte.
	host.GetSaveComments(comments);
	for (unsigned slot = 0; slot < 10; ++slot)
		EXPECT_EQ(comments[slot][0] != '\0', slot == 3) << slot;

	// Elsewhere, on another level, then back.
	host.GetCommandsProcessor().ProcessCommand("go 2");
	ASSERT_TRUE(RunUntilClientHasMap(host, 2));
	// Loading slot 3 from map 2 brings back map 1 and the saved player position to within 0.01.
	host.LoadGame(3);
	EXPECT_TRUE(LogContains("Load game\n"));
	EXPECT_TRUE(LogContains("Game loaded\n"));
	EXPECT_TRUE(host.IsSingleplayerGameRunning());
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold - singleplayer");
	ASSERT_TRUE(RunUntilClientHasMap(host, 1));
	const Vec3 loaded_position = host.GetClient()->GetPlayerPosition();
	EXPECT_NEAR(loaded_position.x, saved_position.x, 0.01f);
	EXPECT_NEAR(loaded_position.y, saved_position.y, 0.01f);

	// A missing or damaged file changes nothing.
	host.GetCommandsProcessor().ProcessCommand("load missing.vks");
	std::string damaged = TestSupport::ReadFileToString("saves/save_03.vks");
	// One byte in the middle of a valid save is flipped, and the damaged copy is refused just like
	// the missing file.
	damaged[damaged.size() / 2] ^= 0x55;
	TestSupport::WriteStringToFile("damaged.vks", damaged);
	host.GetCommandsProcessor().ProcessCommand("load damaged.vks");
	// One failure per load makes two, and the running game stays connected.
	EXPECT_EQ(LogCount("Loading failed\n"), 2u);
	EXPECT_TRUE(host.IsSingleplayerGameRunning());
	EXPECT_FALSE(host.GetClient()->Disconnected());

	// Without a name, both commands log Expected save name.
	host.GetCommandsProcessor().ProcessCommand("save");
	host.GetCommandsProcessor().ProcessCommand("load");
	EXPECT_EQ(LogCount("Expected save name\n"), 2u);
}

TEST_F(HostGamesTest, ServerGameCanNotBeSavedAndConnectRefusesBadAddresses)
{
	Host host(0, nullptr);
	// Map 1, difficulty 2, deathmatch, not dedicated, on one free TCP port and one free UDP port;
	// the host's own client joins this game.
	host.StartServer(1, 2, GameMode::Deathmatch, false, FreePort(SOCK_STREAM), FreePort(SOCK_DGRAM));
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold - multiplayer server");
	EXPECT_FALSE(host.IsSingleplayerGameRunning());
	ASSERT_TRUE(RunUntilClientHasMap(host, 1));
	EXPECT_EQ(host.GetServer()->GetMap()->GetDifficulty(), 2u);

	// Only single-player games can be saved; a server game refuses in the same way as having no
	// game.
	host.GetCommandsProcessor().ProcessCommand("save server.vks");
	EXPECT_TRUE(LogContains("Can not save now\n"));
	EXPECT_FALSE(std::filesystem::exists("server.vks"));

	// Pause works in single-player games only.
	PressKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
	// The Pause key is read on this frame but changes nothing in a server game.
	Frames(host, 1);
	EXPECT_FALSE(host.PausedByUser());

	// No argument logs Expected server address; a host name, port 70000 (above 65535) and a
	// negative port each log Invalid address, and no connection is tried.
	for (const char* bad : {"connect", "connect server.example", "connect 127.0.0.1:70000", "connect 127.0.0.1:-5"})
		host.GetCommandsProcessor().ProcessCommand(bad);
	EXPECT_EQ(LogCount("Expected server address\n"), 1u);
	EXPECT_EQ(LogCount("Invalid address\n"), 3u);
	EXPECT_FALSE(LogContains("Connecting to"));
	// The running game is kept.
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold - multiplayer server");
	EXPECT_FALSE(host.GetClient()->Disconnected());
}

TEST_F(HostGamesTest, DedicatedServerHasNoClient)
{
	Host host(0, nullptr);
	// Dedicated, map 2, difficulty 4, cooperative: no local client exists, so the title says
	// dedicated and the player count stays 0.
	host.StartServer(2, 4, GameMode::Cooperative, true, FreePort(SOCK_STREAM), FreePort(SOCK_DGRAM));
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold - multiplayer dedicated server");
	EXPECT_EQ(host.GetClient(), nullptr);
	ASSERT_NE(host.GetServer()->GetMap(), nullptr);
	Frames(host, 3);
	EXPECT_EQ(host.GetServer()->GetConnectedPlayersCount(), 0u);
}

TEST_F(HostGamesTest, PauseKeyAndOpenMenuHoldTheSinglePlayerServer)
{
	Host host(0, nullptr);
	host.GetCommandsProcessor().ProcessCommand("go 1");
	ASSERT_TRUE(RunUntilClientHasMap(host, 1));
	// Pause sets PausedByUser on the next frame; while it is set, server time does not move over 3
	// frames.
	PressKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
	Frames(host, 1);
	EXPECT_TRUE(host.PausedByUser());
	Time server_time = host.GetServer()->GetServerTime();
	Frames(host, 3);
	EXPECT_EQ(host.GetServer()->GetServerTime().ToSeconds(), server_time.ToSeconds()) << "the server stands still";
	// Pressing Pause again resumes the game.
	PressKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
	Frames(host, 1);
	EXPECT_FALSE(host.PausedByUser());

	// Esc opens the menu, which holds the game as well (without the pause picture).
	PressKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	Frames(host, 1);
	ASSERT_TRUE(host.GetMenu()->IsActive());
	EXPECT_FALSE(host.PausedByUser());
	// The menu holds server time as well, while PausedByUser stays false.
	server_time = host.GetServer()->GetServerTime();
	Frames(host, 3);
	EXPECT_EQ(host.GetServer()->GetServerTime().ToSeconds(), server_time.ToSeconds());

	// disconnect both closes the menu and clears the user pause.
	host.GetCommandsProcessor().ProcessCommand("disconnect");
	EXPECT_FALSE(host.PausedByUser());
	EXPECT_FALSE(host.GetMenu()->IsActive());
}

TEST_F(HostGamesTest, VideoRestartKeepsTheGame)
{
	Host host(0, nullptr);
	host.GetCommandsProcessor().ProcessCommand("go 1");
	ASSERT_TRUE(RunUntilClientHasMap(host, 1));
	// vid_restart destroys and recreates the window in one step and resets the title to plain
	// Varkhold, while the single-player game and its one player carry on.
	host.GetCommandsProcessor().ProcessCommand("vid_restart");
	EXPECT_TRUE(LogContains("Destroy system window\nCreate system window\n"));
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold");
	EXPECT_TRUE(host.IsSingleplayerGameRunning());
	EXPECT_FALSE(host.GetClient()->Disconnected());
	Frames(host, 3);
	EXPECT_NE(host.GetServer()->GetMap(), nullptr);
	EXPECT_EQ(host.GetServer()->GetConnectedPlayersCount(), 1u);
}

} // namespace

} // namespace Varkhold
