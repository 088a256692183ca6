/*
 * Tests ParseCommand tokenizing and CommandsProcessor dispatch. The processor holds command maps
 * only while a test keeps them alive, falls back to settings, and completes names. The fixture
 * routes log lines into log_ and records each command call in calls_. The listener is removed in
 * the destructor.
 */
#include "common/commands_processor.h"
#include "common/log.h"
#include "common/settings.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

class CommandsProcessorTest : public testing::Test
{
protected:
	CommandsProcessorTest()
	{
		// The listener captures this, so the destructor must clear it before the fixture is gone.
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
	}
	~CommandsProcessorTest() override { Log::SetLogListener({}); }

	// Each name maps to a lambda that records the name and arguments. The caller must keep the
	// returned pointer: once it is reset, the commands are no longer found.
	CommandsMapPtr MakeMap(std::initializer_list<const char*> names)
	{
		auto map = std::make_shared<CommandsMap>();
		for (const char* name : names)
			(*map)[name] = [this, name](const CommandsArguments& args) { calls_.emplace_back(name, args); };
		processor_.RegisterCommands(map);
		return map;
	}

	Settings settings_{"Varkhold.cfg"};
	CommandsProcessor processor_{settings_};
	std::vector<std::string> log_;
	std::vector<std::pair<std::string, CommandsArguments>> calls_;
};

} // namespace

TEST(ParseCommand, NamesAndArguments)
{
	// Names are lower-cased and arguments keep their case. A backslash escapes only a quote, so
	// "c\d" keeps its backslash. An open quote runs to the end of the line. A quote inside an
	// unquoted word stays literal, as does a trailing backslash. Text right after a closing quote
	// starts a new argument.
	const struct
	{
		const char* line;
		std::string name;
		CommandsArguments arguments;
	} cases[] = {
		{"", "", {}},
		{" \t ", "", {}},
		{"QuIt", "quit", {}},
		{"  Go  3  Hard ", "go", {"3", "Hard"}},
		{R"(say "two words" x)", "say", {"two words", "x"}},
		{R"(say "a\"b" "c\d" "")", "say", {"a\"b", "c\\d", ""}},
		{R"(say "open ended)", "say", {"open ended"}},
		{R"(say plain"quote\)", "say", {"plain\"quote\\"}},
		{R"(say "ab"cd)", "say", {"ab", "cd"}},
	};
	for (const auto& c : cases)
	{
		const ParsedCommand parsed = ParseCommand(c.line);
		EXPECT_EQ(parsed.name, c.name) << c.line;
		EXPECT_EQ(parsed.arguments, c.arguments) << c.line;
	}
}

TEST_F(CommandsProcessorTest, RunsCommandsCaseInsensitivelyAndIgnoresBlankLines)
{
	const CommandsMapPtr map = MakeMap({"save"});
	processor_.ProcessCommand("   ");
	processor_.ProcessCommand("SAVE My/File");
	ASSERT_EQ(calls_.size(), 1u);
	EXPECT_EQ(calls_[0].first, "save");
	// Only the name is lower-cased; "My/File" keeps its case.
	EXPECT_EQ(calls_[0].second, CommandsArguments{"My/File"});
	EXPECT_TRUE(log_.empty());
}

TEST_F(CommandsProcessorTest, DeadMapsVanishAndFallBackToSettings)
{
	CommandsMapPtr server = MakeMap({"noclip"});
	const CommandsMapPtr host = MakeMap({"quit"});
	// The processor does not keep the server map alive, so noclip is not found, and no setting has
	// that name either.
	server.reset();
	processor_.ProcessCommand("noclip");
	EXPECT_EQ(log_, std::vector<std::string>{"noclip: command not found"});
	processor_.ProcessCommand("quit");
	EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(CommandsProcessorTest, ShowsAndSetsSettings)
{
	settings_.SetFloat("cl_fov", 90.0f);
	processor_.ProcessCommand("cl_fov");
	// A float setting is shown with six decimals.
	EXPECT_EQ(log_, std::vector<std::string>{"\"cl_fov\" is \"90.000000\""});
	// Arguments after the value are ignored, and the value is stored as the string "75".
	processor_.ProcessCommand("CL_FOV 75 ignored");
	EXPECT_STREQ(settings_.GetString("cl_fov"), "75");
	EXPECT_EQ(log_.size(), 1u);
	// Names with capitals cannot be reached from the console.
	settings_.SetInt("Upper", 1);
	// The name is lower-cased to "upper", which does not match the setting "Upper", so the value
	// stays 1.
	processor_.ProcessCommand("Upper 2");
	EXPECT_STREQ(settings_.GetString("Upper"), "1");
	EXPECT_EQ(log_.back(), "upper: command not found");
}

TEST_F(CommandsProcessorTest, CompletesNames)
{
	const CommandsMapPtr host = MakeMap({"quit", "connect"});
	CommandsMapPtr dead = MakeMap({"rcon"});
	dead.reset();
	settings_.SetInt("r_fullscreen", 0);
	settings_.SetInt("r_fullscreen_width", 640);

	EXPECT_EQ(processor_.TryCompleteCommand("Qu"), "quit");
	// With no match, the lower-cased input comes back and nothing is logged.
	EXPECT_EQ(processor_.TryCompleteCommand("XYZ"), "xyz");
	EXPECT_TRUE(log_.empty());

	// Arguments are dropped. With several matches, the result is their common start,
	// "r_fullscreen", and the candidates are listed under ">r_".
	EXPECT_EQ(processor_.TryCompleteCommand("r_ some args"), "r_fullscreen");
	EXPECT_EQ(log_, (std::vector<std::string>{">r_", "  r_fullscreen", "  r_fullscreen_width"}));

	log_.clear();
	EXPECT_EQ(processor_.TryCompleteCommand(""), "");
	// Empty input lists every live name, sorted, with commands and settings together. The dead
	// "rcon" map is absent.
	EXPECT_EQ(log_, (std::vector<std::string>{">", "  connect", "  quit", "  r_fullscreen", "  r_fullscreen_width"}));
}

TEST_F(CommandsProcessorTest, CommandMayDestroyItsOwnMap)
{
	CommandsMapPtr map = std::make_shared<CommandsMap>();
	int runs = 0;
	(*map)["disconnect"] = [&](const CommandsArguments&) {
		map.reset();
		++runs;
	};
	processor_.RegisterCommands(map);
	// The handler resets the only map pointer during its own call. That call still finishes, and
	// the second call finds nothing.
	processor_.ProcessCommand("disconnect");
	processor_.ProcessCommand("disconnect");
	EXPECT_EQ(runs, 1);
	EXPECT_EQ(log_, std::vector<std::string>{"disconnect: command not found"});
}

} // namespace Varkhold
