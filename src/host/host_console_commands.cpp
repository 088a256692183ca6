/*
 * Builds the table of console commands that the host registers. Each name maps to a lambda that
 * captures this host, checks its arguments and calls the host's game, save or video methods. A
 * missing or bad argument logs a line and does nothing else.
 */
#include "host/host.h"

#include "common/log.h"
#include "host/number_parsing.h"

namespace Varkhold
{

namespace
{

// Returns the index-th argument, or nullptr when there are fewer, so an optional difficulty
// argument can be passed on even when it is absent.
const std::string* Argument(const CommandsArguments& arguments, const size_t index)
{
	return index < arguments.size() ? &arguments[index] : nullptr;
}

} // namespace

CommandsMapPtr Host::MakeHostCommands()
{
	auto commands = std::make_shared<CommandsMap>();
	CommandsMap& map = *commands;

	map["quit"] = [this](const CommandsArguments&) { Quit(); };
	map["new"] = [this](const CommandsArguments& arguments) { NewGame(DifficultyFlagsFromText(Argument(arguments, 0))); };
	map["go"] = [this](const CommandsArguments& arguments)
	{
		if (arguments.empty())
		{
			Log::Info("Expected map number");
			return;
		}
		// No sign, no wrap-around: "-1" or "abc" is no map, not map 4294967295 or a new game.
		const std::optional<uint32_t> map_number = ParseBoundedNumber(arguments[0], UINT32_MAX);
		if (!map_number)
		{
			Log::Info("Invalid map number \"", arguments[0], "\"");
			return;
		}
		DoRunLevel(*map_number, DifficultyFlagsFromText(Argument(arguments, 1)));
	};
	map["connect"] = [this](const CommandsArguments& arguments)
	{
		if (arguments.empty())
		{
			Log::Info("Expected server address");
			return;
		}
		// The local UDP and TCP ports are fixed here at 6667 and 9000; Connect takes the server's
		// port from the address text.
		Connect(arguments[0].c_str(), 6667, 9000);
	};
	map["disconnect"] = [this](const CommandsArguments&) { DoDisconnect(); };
	map["runserver"] = [this](const CommandsArguments&)
	{
		// Always map 1, difficulty 2, deathmatch, with a local client; ports of 0 make StartServer
		// use its defaults of 6666 and 8000.
		StartServer(1, 2, GameMode::Deathmatch, false, 0, 0);
	};
	map["save"] = [this](const CommandsArguments& arguments)
	{
		if (arguments.empty())
			Log::Info("Expected save name");
		else
			DoSave(arguments[0].c_str());
	};
	map["load"] = [this](const CommandsArguments& arguments)
	{
		if (arguments.empty())
			Log::Info("Expected save name");
		else
			DoLoad(arguments[0].c_str());
	};
	map["vid_restart"] = [this](const CommandsArguments&) { VidRestart(); };
	return commands;
}

} // namespace Varkhold
