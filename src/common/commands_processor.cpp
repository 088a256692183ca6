/*
 * Turns a console line into a lower-case name plus arguments and runs it. The first registered
 * command map that holds that name gets the arguments; a name that no map holds is treated as a
 * setting to show or change. Maps are held weakly in commands_maps_. ProcessCommand drops expired
 * maps as it meets them by moving the last entry into the gap, so the search order can change
 * after an owner goes away. TryCompleteCommand reads the same maps and the settings' names, and it
 * skips expired maps without removing them.
 */
#include "common/commands_processor.h"

#include "common/log.h"
#include "common/settings.h"

#include <algorithm>
#include <cctype>

namespace Varkhold
{

namespace
{

bool IsSpace(const char c)
{
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}

const char* SkipSpaces(const char* s)
{
	while (*s != '\0' && IsSpace(*s))
		++s;
	return s;
}

// A quoted argument; only the double quote is escaped. Returns the position after it.
const char* ReadQuotedArgument(const char* s, std::string& out)
{
	// s points at the opening quote, which is not part of the argument.
	++s;
	while (*s != '\0')
	{
		if (*s == '"')
			return s + 1;
		// Only a backslash followed by a quote is an escape: the input "a\"b" gives the argument
		// a"b, while a backslash before any other character is copied as it is.
		if (*s == '\\' && s[1] == '"')
		{
			out.push_back('"');
			s += 2;
			continue;
		}
		out.push_back(*s++);
	}
	// There is no closing quote here, so the argument runs to the end of the line. The NUL is
	// returned, which ends the caller's loop.
	return s;
}

const char* ReadPlainArgument(const char* s, std::string& out)
{
	while (*s != '\0' && !IsSpace(*s))
		out.push_back(*s++);
	return s;
}

// Every candidate begins with the typed name, so the comparison starts at its length. For typed
// "r_" with r_fov and r_fullscreen, index 2 matches and index 3 does not, giving "r_f"; a single
// candidate gives its whole name.
std::string CommonPrefix(const std::vector<std::string>& candidates, size_t start)
{
	const std::string& first = candidates.front();
	size_t length = std::min(start, first.size());
	for (; length < first.size(); ++length)
	{
		const bool all_match = std::all_of(candidates.begin(), candidates.end(), [&](const std::string& c) {
			return c.size() > length && c[length] == first[length];
		});
		if (!all_match)
			break;
	}
	return first.substr(0, length);
}

} // namespace

ParsedCommand ParseCommand(const char* s)
{
	ParsedCommand result;
	s = SkipSpaces(s);
	// Only the name is lowered; arguments keep their case.
	while (*s != '\0' && !IsSpace(*s))
		result.name.push_back(char(std::tolower(static_cast<unsigned char>(*s++))));

	// Each pass reads one argument; an empty pair of quotes yields an empty argument.
	for (s = SkipSpaces(s); *s != '\0'; s = SkipSpaces(s))
	{
		std::string& argument = result.arguments.emplace_back();
		s = *s == '"' ? ReadQuotedArgument(s, argument) : ReadPlainArgument(s, argument);
	}
	return result;
}

CommandsProcessor::CommandsProcessor(Settings& settings) : settings_(settings)
{
}

void CommandsProcessor::RegisterCommands(CommandsMapConstWeakPtr commands)
{
	commands_maps_.push_back(std::move(commands));
}

void CommandsProcessor::ProcessCommand(const char* const line)
{
	const ParsedCommand command = ParseCommand(line);
	if (command.name.empty())
		return;

	// i advances only past live maps. A removed slot is checked again because it now holds the
	// former last entry.
	for (size_t i = 0; i < commands_maps_.size();)
	{
		// Holding the map keeps it alive while its command runs, even if the command ends its owner.
		const std::shared_ptr<const CommandsMap> map = commands_maps_[i].lock();
		if (map == nullptr)
		{
			// When the expired map is already last, popping alone removes it.
			if (i + 1 < commands_maps_.size())
				commands_maps_[i] = std::move(commands_maps_.back());
			commands_maps_.pop_back();
			continue;
		}
		const auto it = map->find(command.name);
		if (it != map->end())
		{
			// Copy the function: a command may replace the map it came from.
			const CommandFunction function = it->second;
			function(command.arguments);
			return;
		}
		++i;
	}
	// Reached only when no live map has the name.
	ProcessSetting(command);
}

void CommandsProcessor::ProcessSetting(const ParsedCommand& command)
{
	const char* const name = command.name.c_str();
	// With arguments, only the first one is stored and the rest are ignored.
	if (!settings_.IsValue(name))
		Log::Info(command.name, ": command not found");
	else if (command.arguments.empty())
		Log::Info("\"", command.name, "\" is \"", settings_.GetString(name, ""), "\"");
	else
		settings_.SetString(name, command.arguments.front().c_str());
}

std::string CommandsProcessor::TryCompleteCommand(const char* const line) const
{
	// Arguments after the name play no part; the name is already trimmed and lower case.
	const std::string name = ParseCommand(line).name;

	std::vector<std::string> candidates;
	for (const CommandsMapConstWeakPtr& weak_map : commands_maps_)
		if (const std::shared_ptr<const CommandsMap> map = weak_map.lock())
			for (const auto& [command_name, function] : *map)
				if (command_name.starts_with(name))
					candidates.push_back(command_name);
	// A name found in several maps, or both as a command and a setting, is added once per source,
	// so the logged list can repeat it.
	settings_.GetNamesStartingWith(name.c_str(), candidates);

	// When nothing matches, only the typed name comes back, without its arguments.
	if (candidates.empty())
		return name;
	if (candidates.size() > 1)
	{
		Log::Info(">", name);
		std::sort(candidates.begin(), candidates.end());
		for (const std::string& candidate : candidates)
			Log::Info("  ", candidate);
	}
	return CommonPrefix(candidates, name.size());
}

} // namespace Varkhold
