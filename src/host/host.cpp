/*
 * Builds the host's subsystems in start-up order: the command table, the game archive, the
 * resources read from it, the window and drawers, the console, sound and the menu. Each step uses
 * what the earlier ones made. The resources need the archive's file system, the console and menu
 * need the shared drawers, and the menu takes the sound engine, which may be empty. Quit only sets
 * a flag that the frame loop reads.
 */
#include "host/host.h"

#include "client/client.h"
#include "common/log.h"
#include "common/save_file.h"
#include "host/connections_listener_proxy.h"
#include "host/console.h"
#include "host/menu.h"
#include "net/loopback_buffer.h"
#include "net/net.h"
#include "resources/game_resources.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"
#include "server/server.h"
#include "sound/sound_engine.h"

namespace Varkhold
{

namespace
{
constexpr const char* c_settings_file_name = "Varkhold.cfg";
constexpr const char* c_default_archive_file_name = "DRK.BIN";
} // namespace

Host::Host(const int argc, const char* const* const argv)
	: program_arguments_(argc, argv)
	, settings_(c_settings_file_name)
	, commands_processor_(settings_)
	, host_commands_(MakeHostCommands())
	, frames_counter_(Time::FromSeconds(1))
{
	// The table built in the initializer list holds lambdas bound to this host; from here on the
	// processor can run them.
	commands_processor_.RegisterCommands(host_commands_);

	base_title_ = "Varkhold";
	OpenArchive();

	CreateSlotSavesDir();

	Log::Info("Loading game resources");
	game_resources_ = LoadGameResources(vfs_);

	CreateRenderingSystem();

	Log::Info("Initialize console");
	// The console comes after CreateRenderingSystem, so the shared drawers it keeps already exist.
	console_ = std::make_unique<Console>(commands_processor_, shared_drawers_);

	InitializeSound();

	Log::Info("Initialize menu");
	// InitializeSound ran first, so the menu gets the engine, or an empty pointer with s_nosound.
	menu_ = std::make_unique<Menu>(*this, shared_drawers_, sound_engine_);

	map_loader_ = std::make_shared<MapLoader>(vfs_);
}

// The client and server go before the loopback buffer and proxy they use, the
// console before the drawers it draws with.
Host::~Host() = default;

void Host::OpenArchive()
{
	Log::Info("Read game archive");
	// A drk parameter replaces the default archive name, and an addon parameter adds " - " and its
	// name to the window title.
	const char* archive_file_name = program_arguments_.GetParamValue("drk");
	if (archive_file_name != nullptr)
		Log::Info("Trying to load DRK file: \"", archive_file_name, "\"");
	else
		archive_file_name = c_default_archive_file_name;
	const char* const addon_dir = program_arguments_.GetParamValue("addon");
	if (addon_dir != nullptr)
	{
		base_title_ += " - ";
		base_title_ += addon_dir;
		Log::Info("Trying to load addon \"", addon_dir, "\"");
	}
	// A missing or damaged archive ends the program here.
	vfs_ = std::make_shared<Vfs>(archive_file_name, addon_dir);
}

void Host::InitializeSound()
{
	if (settings_.GetOrSetBool("s_nosound", false))
	{
		Log::Info("Sound disabled in settings");
		return;
	}
	Log::Info("Initialize sound subsystem");
	// No audio device ends the program here.
	sound_engine_ = std::make_shared<Sound::SoundEngine>(settings_, game_resources_);
}

void Host::Quit()
{
	// Loop returns false at the end of the current frame; nothing is torn down here.
	quit_requested_ = true;
}

} // namespace Varkhold
