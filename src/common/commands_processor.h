#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Varkhold
{

class Settings;

using CommandsArguments = std::vector<std::string>;
using CommandFunction = std::function<void(const CommandsArguments&)>;
// Owners keep their map in a shared pointer and register it weakly, so their
// commands vanish together with them.
using CommandsMap = std::unordered_map<std::string, CommandFunction>;
using CommandsMapPtr = std::shared_ptr<CommandsMap>;
using CommandsMapConstWeakPtr = std::weak_ptr<const CommandsMap>;

struct ParsedCommand
{
	std::string name; // lower case
	CommandsArguments arguments;
};

ParsedCommand ParseCommand(const char* line);

// Runs console lines: a registered command, or else a setting shown or set by its name.
class CommandsProcessor
{
public:
	explicit CommandsProcessor(Settings& settings);
	CommandsProcessor(const CommandsProcessor&) = delete;
	CommandsProcessor& operator=(const CommandsProcessor&) = delete;

	void RegisterCommands(CommandsMapConstWeakPtr commands);

	void ProcessCommand(const char* line);

	// The longest common prefix of every command and setting name that begins
	// with the typed name; several candidates are listed in the log.
	std::string TryCompleteCommand(const char* line) const;

private:
	void ProcessSetting(const ParsedCommand& command);

	Settings& settings_;
	std::vector<CommandsMapConstWeakPtr> commands_maps_;
};

} // namespace Varkhold
