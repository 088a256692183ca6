/*
 * Feeds short level texts to MapLoader::LoadProcess and checks the MapData it fills. The sections
 * covered are procedures with their properties and action commands, messages with positioned
 * texts, links, teleports and stop-animation commands. Each test builds a fresh map through
 * Process. The cases cover which keywords are case-sensitive, how numbers out of range drop a
 * section or a line, CRLF endings, lines longer than the limit, and sections that end without
 * "#end" or a final line break.
 */
#include "resources/map_loader.h"

#include "common/log.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Varkhold
{
namespace
{

// Each call gets its own empty MapData, so cases never see another case's state.
std::unique_ptr<MapData> Process(const std::string& text)
{
	auto map = std::make_unique<MapData>();
	MapLoader::LoadProcess(text, *map);
	return map;
}

TEST(LevelProcess, ProcedureNumbers)
{
	struct Case
	{
		const char* text;
		size_t procedures;
	};
	// "#proc N" resizes procedures to N + 1, so 999 is the highest number kept. Numbers from 1000
	// up, a missing or non-numeric number, and an upper-case keyword add no procedure at all.
	const Case cases[] = {
		{"#proc12\nSpeed 3\n#end\n", 13},
		{"#proc 12\nSpeed 3\n#end\n", 13},
		{"#proc999\n#end\n", 1000},
		{"#proc1000\nSpeed 3\n#end\n", 0},
		{"#proc 1000\n#end\n", 0},
		{"#procX\n#end\n", 0},
		{"#proc\n#end\n", 0},
		{"#PROC 3\n#end\n", 0}, // the #proc keyword is case-sensitive
		{"#process\n", 0},
	};
	for (const Case& c : cases)
	{
		const auto map = Process(c.text);
		EXPECT_EQ(map->procedures.size(), c.procedures) << c.text;
		if (c.procedures == 13)
		{
			EXPECT_EQ(map->procedures[12].speed, 3.0f) << c.text;
		}
	}
}

TEST(LevelProcess, ProcedureProperties)
{
	// Property keywords are matched regardless of case, and CRLF endings are accepted. An unknown
	// line before #action is skipped.
	const auto map = Process(
		"#proc 2\r\n"
		"; a comment\r\n"
		"STARTDELAY 0.5\r\n"
		"EndDelay 7\r\n"
		"BackWait 2.5\r\n"
		"Speed 10\r\n"
		"checkgo\r\n"
		"CheckBack\r\n"
		"Mortal\r\n"
		"LightRemap 1\r\n"
		"Lock\r\n"
		"OnMessage 3\r\n"
		"FirstMessage 4\r\n"
		"LockMessage 5\r\n"
		"SfxId 81\r\n"
		"SfxPosxy 10 300\r\n"
		"LinkSwitchAt 4 5\r\n"
		"RedKey\r\n"
		"BlueKey\r\n"
		"nonsense before the actions\r\n"
		"#action\r\n"
		"up 13 5 128\r\n"
		"LOCK 7\r\n"
		"Speed 20\r\n"
		"#end\r\n");
	ASSERT_EQ(map->procedures.size(), 3u);
	const MapData::Procedure& p = map->procedures[2];
	EXPECT_EQ(p.start_delay, 0.5f);
	EXPECT_EQ(p.end_delay, 7.0f);
	EXPECT_EQ(p.back_wait, 2.5f);
	EXPECT_EQ(p.speed, 20.0f); // properties still count after #action
	EXPECT_TRUE(p.check_go && p.check_back && p.mortal && p.light_remap && p.locked);
	EXPECT_EQ(p.on_message, 3u);
	EXPECT_EQ(p.first_message, 4u);
	EXPECT_EQ(p.lock_message, 5u);
	EXPECT_EQ(p.sfx_id, 81u);
	ASSERT_EQ(p.sfx_pos.size(), 1u);
	EXPECT_EQ(p.sfx_pos[0].x, 10u);
	// 300 stored in 8 bits becomes 44.
	EXPECT_EQ(p.sfx_pos[0].y, uint8_t(300));
	ASSERT_EQ(p.link_switch_pos.size(), 1u);
	EXPECT_EQ(p.link_switch_pos[0].y, 5u);
	EXPECT_TRUE(p.red_key && p.blue_key && !p.green_key);
	// "Lock" after #action is the lock command, not the flag.
	ASSERT_EQ(p.action_commands.size(), 2u);
	EXPECT_EQ(p.action_commands[0].id, MapData::Procedure::ActionCommandId::Up);
	EXPECT_EQ(p.action_commands[0].args[2], 128.0f);
	// "up" gives three numbers, so its fourth argument stays 0.
	EXPECT_EQ(p.action_commands[0].args[3], 0.0f);
	EXPECT_EQ(p.action_commands[1].id, MapData::Procedure::ActionCommandId::Lock);
	EXPECT_EQ(p.action_commands[1].args[0], 7.0f);
	EXPECT_FALSE(map->procedures[0].locked);
}

TEST(LevelProcess, ActionArgumentsAndUnknownCommands)
{
	std::vector<std::string> lines;
	Log::SetLogListener([&](std::string line) { lines.push_back(line); });
	// "source" is given ten numbers but keeps eight. "jump" is unknown: it is logged once and adds
	// no command, while "nonstop" needs no arguments.
	const auto map = Process("#proc 1\n#action\nsource 1 2 3 4 5 6 7 8 9 10\njump 1 2\nnonstop\n#end\n");
	ASSERT_EQ(map->procedures[1].action_commands.size(), 2u);
	const auto& source = map->procedures[1].action_commands[0];
	EXPECT_EQ(source.id, MapData::Procedure::ActionCommandId::Source);
	EXPECT_EQ(source.args[7], 8.0f); // the ninth and tenth numbers are dropped
	EXPECT_EQ(map->procedures[1].action_commands[1].id, MapData::Procedure::ActionCommandId::Nonstop);
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0], "Unknown coommand: jump");
}

TEST(LevelProcess, Messages)
{
	// Unlike #proc, "#MESS" and "#END" are accepted in upper case. "#mess 1000" is dropped, so 5
	// is the highest index and gives six messages. The text of "#mess 0" is not kept. An unquoted
	// text is taken as it stands, "Textual" matches as Text, and "text" in lower case and a
	// non-numeric x both drop the line.
	const auto map = Process(
		"#mess 0\nText 1 2 \"zero\"\n#end\n"
		"#mess 5\r\nDelay 2.5\r\nText -1 40 \"Crlf line.\"\r\nText 10 52 \"Second\"\r\n#END\r\n"
		"#MESS 3\nText 1 2 \"Lf line.\"\n#end\n"
		"#mess 4\nText 1 2 no quotes\n#end\n"
		"#mess 1000\nText 1 2 \"too far\"\n#end\n"
		"#mess 2\nText 1 2 \"\"\nTextual 5 6 \"prefix counts\"\ntext 1 1 \"lower case does not\"\nText x 2 \"bad\"\n#end\n");
	ASSERT_EQ(map->messages.size(), 6u);
	EXPECT_TRUE(map->messages[0].texts.empty());
	EXPECT_TRUE(map->messages[1].texts.empty());
	const MapData::Message& five = map->messages[5];
	EXPECT_EQ(five.delay, 2.5f);
	ASSERT_EQ(five.texts.size(), 2u);
	EXPECT_EQ(five.texts[0].x, -1);
	EXPECT_EQ(five.texts[0].y, 40);
	EXPECT_EQ(five.texts[0].data, "Crlf line.");
	EXPECT_EQ(five.texts[1].data, "Second");
	ASSERT_EQ(map->messages[3].texts.size(), 1u);
	EXPECT_EQ(map->messages[3].texts[0].data, "Lf line.");
	EXPECT_EQ(map->messages[4].texts[0].data, "no quotes");
	ASSERT_EQ(map->messages[2].texts.size(), 2u);
	EXPECT_EQ(map->messages[2].texts[0].data, "");
	EXPECT_EQ(map->messages[2].texts[1].data, "prefix counts");
}

TEST(LevelProcess, LinksTeleportsAndStoppedAnimations)
{
	// Only door, LINK and returnf become links: "destroy" has two numbers and the "shoot" line has
	// 70000, and neither is kept. "tp 1 2 3" has too few numbers and is dropped. A final teleport
	// field of 0 gives an angle of -pi/2 and 1 gives -pi. A bare "#STOPANI" records 0.
	const auto map = Process(
		"#links\n"
		"; comment\n"
		"\n"
		"door 3 4 7\n"
		"LINK 1 2 3\n"
		"returnf 5 6 300\n"
		"destroy 9 9\n"
		"shoot 70000 1 1\n"
		"#end\n"
		"#teleports\n"
		"tp 1 2 3 4 0\n"
		"tp 5 6 1408 4224 1\n"
		"tp 1 2 3\n"
		"#end\n"
		"#stopani 40\n"
		"#STOPANI\n");
	ASSERT_EQ(map->links.size(), 3u);
	EXPECT_EQ(map->links[0].type, MapData::Link::Type::None);
	EXPECT_EQ(map->links[0].x, 3u);
	EXPECT_EQ(map->links[0].y, 4u);
	EXPECT_EQ(map->links[0].proc_id, 7u);
	EXPECT_EQ(map->links[1].type, MapData::Link::Type::Link);
	EXPECT_EQ(map->links[2].type, MapData::Link::Type::ReturnF);
	EXPECT_EQ(map->links[2].proc_id, 300u); // not cut to 8 bits
	ASSERT_EQ(map->teleports.size(), 2u);
	EXPECT_FLOAT_EQ(map->teleports[0].angle, -1.5707964f);
	EXPECT_FLOAT_EQ(map->teleports[1].angle, -3.1415927f);
	EXPECT_EQ(map->teleports[1].to_x, 1408u);
	EXPECT_EQ(map->teleports[1].to_y, 4224u);
	ASSERT_EQ(map->stopani_commands.size(), 2u);
	EXPECT_EQ(map->stopani_commands[0], 40u);
	EXPECT_EQ(map->stopani_commands[1], 0u);
}

TEST(LevelProcess, LongLinesAreCutAt511Characters)
{
	// The opening `Text 1 2 "` is 10 characters, so a 511-character cut leaves 501 letters. The
	// rest of the long line is discarded rather than read as a new line, since the Delay line that
	// follows is still parsed.
	const auto map = Process("#mess 1\nText 1 2 \"" + std::string(600, 'a') + "\"\nDelay 3\n#end\n");
	ASSERT_EQ(map->messages.size(), 2u);
	ASSERT_EQ(map->messages[1].texts.size(), 1u);
	EXPECT_EQ(map->messages[1].texts[0].data, std::string(511 - 10, 'a'));
	EXPECT_EQ(map->messages[1].delay, 3.0f);
}

// The last line of each section has no line end and no "#end": it still counts.
TEST(LevelProcess, UnterminatedSectionsEndWithTheText)
{
	using Id = MapData::Procedure::ActionCommandId;
	struct Case
	{
		const char* text;
		std::function<void(const MapData&)> check;
	};
	// Returns null unless procedure 1 holds exactly one command, so each case's ASSERT_NE also
	// covers a wrong count.
	const auto command = [](const MapData& map) -> const MapData::Procedure::ActionCommand*
	{
		if (map.procedures.size() != 2 || map.procedures[1].action_commands.size() != 1)
			return nullptr;
		return &map.procedures[1].action_commands[0];
	};
	const Case cases[] = {
		{"#proc 1\n#action\nmove 1 2 3", [&](const MapData& map)
		{
			const auto* move = command(map);
			ASSERT_NE(move, nullptr);
			EXPECT_EQ(move->id, Id::Move);
			EXPECT_EQ(move->args[2], 3.0f);
		}},
		{"#proc 1\n#action\nup", [&](const MapData& map)
		{
			const auto* up = command(map);
			ASSERT_NE(up, nullptr);
			EXPECT_EQ(up->id, Id::Up);
		}},
		{"#mess 1\nText 1 2 \"x\"", [](const MapData& map)
		{
			ASSERT_EQ(map.messages.size(), 2u);
			ASSERT_EQ(map.messages[1].texts.size(), 1u);
			EXPECT_EQ(map.messages[1].texts[0].y, 2);
			EXPECT_EQ(map.messages[1].texts[0].data, "x");
		}},
		{"#links\nlink 1 2 3", [](const MapData& map)
		{
			ASSERT_EQ(map.links.size(), 1u);
			EXPECT_EQ(map.links[0].type, MapData::Link::Type::Link);
			EXPECT_EQ(map.links[0].proc_id, 3u);
		}},
		{"#teleports\nt 1 2 3 4 1", [](const MapData& map)
		{
			ASSERT_EQ(map.teleports.size(), 1u);
			EXPECT_EQ(map.teleports[0].to_y, 4u);
			EXPECT_FLOAT_EQ(map.teleports[0].angle, -3.1415927f);
		}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		// SCOPED_TRACE tags any failure inside check with the text of the case that caused it.
		const auto map = Process(c.text);
		c.check(*map);
	}
}

} // namespace
} // namespace Varkhold
