#pragma once

#include "common/commands_processor.h"
#include "common/program_arguments.h"
#include "common/settings.h"
#include "common/ticks_counter.h"
#include "system/system_event.h"
#include "system/system_window.h"

#include <memory>
#include <string>

namespace Varkhold
{

// The root of the program: owns every subsystem and runs the frames. Members are
// built in declaration order and destroyed in reverse, so the settings, written
// by their destructor, go last.
class Host
{
public:
	// The arguments after the program's name.
	Host(int argc, const char* const* argv);
	~Host();
	Host(const Host&) = delete;
	Host& operator=(const Host&) = delete;

	// One frame; false once quitting was requested.
	bool Loop();

	// (Re)creates the window and the renderer's drawers: at start-up and for a video restart.
	void CreateRenderingSystem();

	// Ends the loop after the current frame.
	void Quit();

	Settings& GetSettings() { return settings_; }
	CommandsProcessor& GetCommandsProcessor() { return commands_processor_; }
	const std::string& GetBaseTitle() const { return base_title_; }

private:
	CommandsMapPtr MakeHostCommands();

private:
	bool quit_requested_ = false;
	const ProgramArguments program_arguments_;
	Settings settings_;
	CommandsProcessor commands_processor_;
	const CommandsMapPtr host_commands_;
	TicksCounter frames_counter_;

	// Archive (Vfs) and game resources.

	// Sockets holder.

	std::unique_ptr<SystemWindow> system_window_;
	SystemEvents events_;

	// Sound engine, drawers factory, shared drawers, console, menu, map loader.

	// Loopback buffer, connections listener proxy, server, client.

	std::string base_title_;
	bool single_player_game_running_ = false;
	bool paused_by_user_ = false;
};

} // namespace Varkhold
