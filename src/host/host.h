#pragma once

#include "client/i_drawers_factory.h"
#include "client/shared_drawers.h"
#include "common/commands_processor.h"
#include "common/program_arguments.h"
#include "common/settings.h"
#include "common/ticks_counter.h"
#include "host/host_commands.h"
#include "system/system_event.h"
#include "system/system_window.h"

#include <memory>
#include <string>

namespace Varkhold
{

class Client;
class Console;
struct GameResources;
class LoopbackBuffer;
class MapLoader;
class Menu;
class Net;
class Server;
class Vfs;

namespace Sound
{
class SoundEngine;
}

// Shader loader errors and GLSL compile and link logs, as ordinary log lines.
void LogShaderText(const char* text);

// The root of the program: owns every subsystem and runs the frames. Members are
// built in declaration order and destroyed in reverse, so the settings, written
// by their destructor, go last.
class Host final : public HostCommands
{
public:
	class ConnectionsListenerProxy;

	// The arguments after the program's name.
	Host(int argc, const char* const* argv);
	~Host() override;
	Host(const Host&) = delete;
	Host& operator=(const Host&) = delete;

	// One frame; false once quitting was requested.
	bool Loop();

	// (Re)creates the window and the renderer's drawers: at start-up and for a video restart.
	void CreateRenderingSystem();

	// HostCommands
	Settings& GetSettings() override { return settings_; }
	SystemWindow* GetSystemWindow() override { return system_window_.get(); }
	void Quit() override;
	void NewGame(uint32_t difficulty) override;
	void Connect(const char* server_address, uint16_t local_udp_port, uint16_t local_tcp_port) override;
	void StartServer(uint32_t map_number, uint32_t difficulty, GameMode game_mode, bool dedicated, uint16_t tcp_port,
		uint16_t first_udp_port) override;
	void GetSaveComments(SaveComment (&out_comments)[10]) override;
	bool IsSingleplayerGameRunning() const override { return single_player_game_running_; }
	void SaveGame(uint8_t slot) override;
	void LoadGame(uint8_t slot) override;
	void VidRestart() override;

	CommandsProcessor& GetCommandsProcessor() { return commands_processor_; }
	const std::string& GetBaseTitle() const { return base_title_; }
	// The current title: the base title and the game's suffix.
	const std::string& GetWindowTitle() const { return window_title_; }

	// Read access for tests.
	const Client* GetClient() const { return client_.get(); }
	const Server* GetServer() const { return server_.get(); }
	const Console* GetConsole() const { return console_.get(); }
	const Menu* GetMenu() const { return menu_.get(); }
	bool PausedByUser() const { return paused_by_user_; }

private:
	CommandsMapPtr MakeHostCommands();
	void OpenArchive();
	void InitializeSound();
	void CreateSystemWindow();
	void CreateDrawersFactory();

	void EnsureClient();
	void EnsureServer();
	void EnsureLoopbackBuffer();
	void EnsureNet();
	void DoDisconnect();
	void JoinLoopbackPair();
	void DoRunLevel(uint32_t map_number, uint32_t difficulty);
	void DoSave(const char* file_name);
	void DoLoad(const char* file_name);
	void DrawLoadingFrame(float progress, const char* caption);
	void SetWindowTitle(const char* suffix);

	void RouteEvents(bool console_active, bool menu_active, bool paused, bool cutscene);
	void DrawFrame();
	void DrawFps();

private:
	bool quit_requested_ = false;
	const ProgramArguments program_arguments_;
	Settings settings_;
	CommandsProcessor commands_processor_;
	const CommandsMapPtr host_commands_;
	TicksCounter frames_counter_;

	std::shared_ptr<Vfs> vfs_;
	std::shared_ptr<const GameResources> game_resources_;

	std::unique_ptr<Net> net_;

	std::unique_ptr<SystemWindow> system_window_;
	SystemEvents events_;

	std::shared_ptr<Sound::SoundEngine> sound_engine_; // empty with s_nosound
	IDrawersFactoryPtr drawers_factory_;
	SharedDrawersPtr shared_drawers_;
	std::unique_ptr<Console> console_;
	std::unique_ptr<Menu> menu_;
	std::shared_ptr<MapLoader> map_loader_;

	std::shared_ptr<LoopbackBuffer> loopback_buffer_;
	std::shared_ptr<ConnectionsListenerProxy> connections_listener_proxy_;
	std::unique_ptr<Server> server_;
	std::unique_ptr<Client> client_;

	std::string base_title_;
	std::string window_title_;
	bool single_player_game_running_ = false;
	bool paused_by_user_ = false;
};

} // namespace Varkhold
