#include "client/client.h"
#include "client/map_state.h"
#include "common/log.h"
#include "host/host.h"
#include "host/quit_signal.h"
#include "resources/map_data.h"
#include "sample_data/sample_data.h"
#include "server/server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Varkhold
{

namespace
{

using Clock = std::chrono::steady_clock;
// Sound on: each host is a process of its own with its own audio device.
constexpr const char* c_settings = "r_software_rendering 1 r_msaa_level 0 s_nosound 0";

uint16_t FreePort(const int type)
{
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

// The server's process: a host in the directory "server" running a server game
// on the given ports until it is told to end. Never returns.
[[noreturn]] void RunServerProcess(const int ready_fd, const uint16_t tcp_port, const uint16_t udp_port)
{
	std::filesystem::create_directory("server");
	std::filesystem::current_path("server");
	Log::ReopenLogFile();
	TestSupport::WriteStringToFile("Varkhold.cfg", c_settings);
	int exit_code = 3;
	{
		const char* const args[] = {"--drk", "../DRK.BIN"};
		Host host(2, args);
		InstallQuitSignalHandlers();
		// What "runserver" does, on ports that are free now.
		host.StartServer(1, 2, GameMode::Deathmatch, false, tcp_port, udp_port);
		const char ready = host.GetServer()->GetMap() != nullptr ? 'r' : 'f';
		if (write(ready_fd, &ready, 1) != 1)
			_exit(4);
		const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
		while (host.Loop() && Clock::now() < deadline)
		{
		}
		exit_code = Clock::now() < deadline ? 0 : 5;
	}
	_exit(exit_code);
}

class NetworkGameTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (std::getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "hosts open windows: no X display";
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		TestSupport::WriteStringToFile("Varkhold.cfg", c_settings);
	}

	void TearDown() override
	{
		if (server_pid_ > 0)
		{
			kill(server_pid_, SIGKILL);
			waitpid(server_pid_, nullptr, 0);
		}
	}

	// Starts the server's process; false when it did not get its game running.
	bool StartServerProcess(const uint16_t tcp_port, const uint16_t udp_port)
	{
		int fds[2];
		if (pipe(fds) != 0)
			return false;
		server_pid_ = fork();
		if (server_pid_ == 0)
		{
			close(fds[0]);
			RunServerProcess(fds[1], tcp_port, udp_port);
		}
		close(fds[1]);
		pollfd poll_fd{fds[0], POLLIN, 0};
		char ready = 0;
		const bool ok = poll(&poll_fd, 1, 90000) == 1 && read(fds[0], &ready, 1) == 1 && ready == 'r';
		close(fds[0]);
		return ok;
	}

	// Exit status of the server's process after it was asked to end.
	int StopServerProcess()
	{
		kill(server_pid_, SIGTERM);
		int status = 0;
		waitpid(server_pid_, &status, 0);
		server_pid_ = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	pid_t server_pid_ = -1;
};

bool ClientShowsMap(const Client& client, const uint32_t map_number)
{
	return !client.Disconnected() && client.GetMapState() != nullptr &&
		client.GetMapState()->GetMapData()->number == map_number && client.GetPlayerMonsterId() != 0;
}

TEST_F(NetworkGameTest, ConnectToAServerInAnotherProcess)
{
	const uint16_t tcp_port = FreePort(SOCK_STREAM);
	ASSERT_TRUE(StartServerProcess(tcp_port, FreePort(SOCK_DGRAM)));

	Host host(0, nullptr);
	host.GetCommandsProcessor().ProcessCommand(("connect 127.0.0.1:" + std::to_string(tcp_port)).c_str());
	const std::string log = TestSupport::ReadFileToString("varkhold.log");
	EXPECT_NE(log.find("Connecting to 127.0.0.1:" + std::to_string(tcp_port) + "\n"), std::string::npos) << log;
	ASSERT_NE(host.GetClient(), nullptr);
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold - multiplayer client");
	EXPECT_FALSE(host.IsSingleplayerGameRunning());

	bool shown = false;
	for (int i = 0; i < 500 && !shown; ++i)
	{
		ASSERT_TRUE(host.Loop());
		shown = ClientShowsMap(*host.GetClient(), 1);
	}
	EXPECT_TRUE(shown) << TestSupport::ReadFileToString("varkhold.log");
	// Not a single-player game: nothing to save.
	host.GetCommandsProcessor().ProcessCommand("save net.vks");
	EXPECT_FALSE(std::filesystem::exists("net.vks"));

	EXPECT_EQ(StopServerProcess(), 0);
	const std::string server_log = TestSupport::ReadFileToString("server/varkhold.log");
	EXPECT_NE(server_log.find("Client \"loopback\" connected to server"), std::string::npos) << server_log;
	EXPECT_NE(server_log.find("Client \"127.0.0.1"), std::string::npos) << server_log;

	// The server went away: the client notices and the background is drawn again.
	bool disconnected = false;
	for (int i = 0; i < 500 && !disconnected; ++i)
	{
		ASSERT_TRUE(host.Loop());
		disconnected = host.GetClient()->Disconnected();
	}
	EXPECT_TRUE(disconnected);
}

TEST_F(NetworkGameTest, ConnectionRefusedLeavesNoGame)
{
	Host host(0, nullptr);
	host.GetCommandsProcessor().ProcessCommand("go 1");
	ASSERT_TRUE(host.IsSingleplayerGameRunning());
	// Nobody listens there: the single-player game ended first, and no game is left.
	host.GetCommandsProcessor().ProcessCommand(("connect 127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM))).c_str());
	const std::string log = TestSupport::ReadFileToString("varkhold.log");
	EXPECT_NE(log.find("Connection failed\n"), std::string::npos) << log;
	EXPECT_FALSE(host.IsSingleplayerGameRunning());
	EXPECT_EQ(host.GetWindowTitle(), "Varkhold");
	EXPECT_TRUE(host.GetClient()->Disconnected());
	EXPECT_TRUE(host.Loop());
}

} // namespace

} // namespace Varkhold
