#include "host/host.h"

#include "common/log.h"
#include "common/save_file.h"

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
	commands_processor_.RegisterCommands(host_commands_);

	base_title_ = "Varkhold";

	Log::Info("Read game archive");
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
	// The archive is opened here over archive_file_name and addon_dir.
	(void)archive_file_name;

	CreateSlotSavesDir();

	// Game resources are loaded here, before the rendering system.

	CreateRenderingSystem();

	// Then: console, sound, menu, map loader.
}

Host::~Host() = default;

CommandsMapPtr Host::MakeHostCommands()
{
	auto commands = std::make_shared<CommandsMap>();
	(*commands)["quit"] = [this](const CommandsArguments&) { Quit(); };
	return commands;
}

void Host::Quit()
{
	quit_requested_ = true;
}

} // namespace Varkhold
