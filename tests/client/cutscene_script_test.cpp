/*
 * Checks the parser that turns cutscene text into a setup (camera, ambient, room and per-character
 * files) and an ordered list of actions. It also checks the number helpers the parser reads values
 * with, and the loader that finds a level's script through a Vfs. Each test parses a whole text
 * and inspects the resulting fields, so the expected values also record the unit scaling, clamping
 * and refusal rules the parser keeps. Warnings are captured with LogLines and matched by their
 * exact text.
 */
#include "client/cutscene_script.h"
#include "client_fixture.h"
#include "resources/vfs.h"
#include "sample_data/archive_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Varkhold
{

namespace
{

using ClientTests::LogLines;
using Command = CutsceneScript::Action::Command;
using Params = std::array<std::string, CutsceneScript::c_action_params>;

// Degrees-to-radians factor, pi/180: setup angles are written in degrees and stored in radians, so
// an angle of 90 compares with 90 * c_deg.
constexpr float c_deg = 0.017453292f;

CutsceneScriptPtr Parse(const std::string& text)
{
	return ParseCutsceneScript(text);
}

TEST(CutsceneScript, SetupAndActionsOfAWholeScript)
{
	// The results below do not include comment lines, the unknown setup key colour, the unknown
	// action jump or anything after #end; CRLF line ends are accepted.
	const CutsceneScriptPtr script = Parse(
		"; a scene\r\n"
		"#setup\r\n"
		"camera: 32 -128 40 90\r\n"
		"ambient: 7\r\n"
		"room: 2\r\n"
		"character 0\r\n"
		"  model GUIDE.3O\r\n"
		"  position 192 -384 6144 180\r\n"
		"  idle 3 GUIDEIDL.ANI\r\n"
		"  ani 0 GUIDEWAV.ANI\r\n"
		"  ani 7 GUIDEBOW.ANI\r\n"
		"  colour red\r\n"
		"end\r\n"
		"#action\r\n"
		"say \"The gate stands before you.\"\r\n"
		"voice 0 VOICE1.WAV\r\n"
		"; setani 0 0\r\n"
		"setani 0 1\r\n"
		"jump 3\r\n"
		"delay 1.5\r\n"
		"movecamto 32 -96 40 100 2\r\n"
		"wait_key\r\n"
		"#end\r\n"
		"say \"after the end\"\r\n");

	EXPECT_EQ(script->ambient, 7);
	EXPECT_EQ(script->room, 2);
	// Camera coordinates are divided by 64: 32 gives 0.5, -128 gives -2 and 40 gives 0.625.
	EXPECT_FLOAT_EQ(script->camera_pos.x, 0.5f);
	EXPECT_FLOAT_EQ(script->camera_pos.y, -2.0f);
	EXPECT_FLOAT_EQ(script->camera_pos.z, 0.625f);
	EXPECT_FLOAT_EQ(script->camera_angle, 90.0f * c_deg);

	ASSERT_EQ(script->characters.size(), 1u);
	const CutsceneScript::Character& guide = script->characters[0];
	EXPECT_STREQ(guide.model_file_name, "GUIDE.3O");
	// Character positions scale differently per axis: 192 and -384 give 1 and -2 for x and y,
	// while 6144 gives 1 for z.
	EXPECT_FLOAT_EQ(guide.pos.x, 1.0f);
	EXPECT_FLOAT_EQ(guide.pos.y, -2.0f);
	EXPECT_FLOAT_EQ(guide.pos.z, 1.0f);
	EXPECT_FLOAT_EQ(guide.angle, 180.0f * c_deg);
	EXPECT_STREQ(guide.idle_animation_file_name, "GUIDEIDL.ANI");
	EXPECT_STREQ(guide.animation_file_names[0], "GUIDEWAV.ANI");
	EXPECT_STREQ(guide.animation_file_names[7], "GUIDEBOW.ANI");
	// Animation slots without an ani line stay empty strings.
	EXPECT_STREQ(guide.animation_file_names[1], "");

	const std::vector<std::pair<Command, Params>> expected{
		{Command::Say, {"The gate stands before you."}},
		{Command::Voice, {"0", "VOICE1.WAV"}},
		{Command::SetAni, {"0", "1"}},
		{Command::Delay, {"1.5"}},
		{Command::MoveCamTo, {"32", "-96", "40", "100", "2"}},
		{Command::WaitKey, {}},
	};
	ASSERT_EQ(script->actions.size(), expected.size());
	for (size_t i = 0; i < expected.size(); ++i)
	{
		EXPECT_EQ(script->actions[i].command, expected[i].first) << i;
		EXPECT_EQ(script->actions[i].params, expected[i].second) << i;
	}
}

TEST(CutsceneScript, ActionLines)
{
	// Longer than a line may hold: the expected parameter shows the line cut to 511 characters, of
	// which say, the space and the opening quote take 5.
	const std::string long_text(600, 'x');
	// A quoted parameter runs from the first quote to the line's last quote, or to the line's end
	// if unclosed, and keeps inner spaces and quotes. Unquoted words split on spaces or tabs, and
	// values beyond the Params slots are dropped. Keywords must be lower case and stand apart from
	// their value.
	const struct
	{
		std::string line;
		bool is_action;
		Params params;
	} cases[]{
		{"say \"two  spaces\"  \r", true, {"two  spaces"}},
		{"say \"\" left empty", true, {""}},
		{"say \"\"", true, {""}},
		{"say \"unclosed text", true, {"unclosed text"}},
		{"say \"a\" \"b\"", true, {"a\" \"b"}},
		{"say \"", true, {""}},
		{"say word \"quoted rest\"", true, {"word", "quoted rest"}},
		{"movecamto 1 2 3 4 5 6 7 8", true, {"1", "2", "3", "4", "5", "6"}},
		{"  delay\t2", true, {"2"}},
		{"say \"" + long_text, true, {std::string(511 - 5, 'x')}},
		{"; say \"comment\"", false, {}},
		{"Say \"keywords are lower case\"", false, {}},
		{"delay2", false, {}},
		{"", false, {}},
		{"\r", false, {}},
	};
	for (const auto& c : cases)
	{
		// Each line gets its own action section, so a parsed script holds at most that one action.
		const CutsceneScriptPtr script = Parse("#action\n" + c.line + "\n#end");
		ASSERT_EQ(script->actions.size(), c.is_action ? 1u : 0u) << c.line;
		if (c.is_action)
		{
			EXPECT_EQ(script->actions[0].params, c.params) << c.line;
		}
	}
}

TEST(CutsceneScript, DamagedSetupLines)
{
	LogLines log;
	// Characters grow to the highest accepted index plus one. A refused character's block is
	// skipped up to its end, and a block without end takes the rest of the section, so neither
	// late camera line is applied.
	const CutsceneScriptPtr script = Parse(
		"#setup\n"
		"camera: nan inf 1e39 90\n"
		"room: 99999999999\n"
		"character 3\n"
		"model SIXTEEN_CHARS.3O\n"
		"ani 8 EIGHT.ANI\n"
		"ani -1 MINUS.ANI\n"
		"ani 2 TWO.ANI\n"
		"end\n"
		"character 0\n"
		"model A.3O\n"
		"position 1e30 -1e30 nan 0\n"
		"character -1\n" // inside character 0's block: just a line it ignores
		"end\n"
		"character 100000000\n"
		"camera: 64 64 64 0\n" // inside the refused character's block
		"end\n"
		"character 5 trailing words\n" // no end: the block runs to the section's end
		"camera: 64 64 64 0\n");

	// nan, inf and the float overflow 1e39 each read as 0 while the angle still applies; the
	// out-of-range room also reads as 0.
	EXPECT_EQ(script->camera_pos, Vec3(0.0f, 0.0f, 0.0f));
	EXPECT_FLOAT_EQ(script->camera_angle, 90.0f * c_deg);
	EXPECT_EQ(script->room, 0);

	// Indices 0, 3 and 5 were accepted, so there are six slots; -1 and 100000000 added none.
	ASSERT_EQ(script->characters.size(), 6u);
	const CutsceneScript::Character& three = script->characters[3];
	// A 16-character name is refused, and animation slots run from 0 to 7, so ani 8 and ani -1
	// leave every slot except 2 empty.
	EXPECT_STREQ(three.model_file_name, "");
	EXPECT_STREQ(three.animation_file_names[2], "TWO.ANI");
	for (const uint32_t k : {0u, 1u, 3u, 4u, 5u, 6u, 7u})
		EXPECT_STREQ(three.animation_file_names[k], "") << k;

	const CutsceneScript::Character& zero = script->characters[0];
	EXPECT_STREQ(zero.model_file_name, "A.3O");
	// 1e30 and -1e30 end at 64 and -64, and nan ends as 0.
	EXPECT_FLOAT_EQ(zero.pos.x, 64.0f);
	EXPECT_FLOAT_EQ(zero.pos.y, -64.0f);
	EXPECT_FLOAT_EQ(zero.pos.z, 0.0f);

	EXPECT_TRUE(log.Contains("Warning, cutscene file name \"SIXTEEN_CHARS.3O\" is too long, ignored"));
	EXPECT_TRUE(log.Contains("Warning, cutscene character number 100000000 is out of range, ignored"));
}

TEST(CutsceneScript, RepeatedCharacterNamesItsFilesAnew)
{
	const CutsceneScriptPtr script = Parse(
		"#setup\n"
		"character 1\nmodel A.3O\nposition 192 0 0 0\nidle 0 A.ANI\nani 3 B.ANI\nend\n"
		"character 1\nmodel C.3O\nend\n");
	// The second block clears the model, idle and animation names before reading its own lines,
	// but the first block's position stays, with 192 giving 1.
	ASSERT_EQ(script->characters.size(), 2u);
	const CutsceneScript::Character& one = script->characters[1];
	EXPECT_STREQ(one.model_file_name, "C.3O");
	EXPECT_STREQ(one.idle_animation_file_name, "");
	EXPECT_STREQ(one.animation_file_names[3], "");
	EXPECT_FLOAT_EQ(one.pos.x, 1.0f);
}

TEST(CutsceneScript, SectionsMayBeMissing)
{
	// An empty text still yields a script, just one without actions.
	EXPECT_TRUE(Parse("")->actions.empty());
	EXPECT_TRUE(Parse("#setup\ncamera: 64 0 0 0\n")->actions.empty());
	EXPECT_FLOAT_EQ(Parse("#setup\ncamera: 64 0 0 0\n")->camera_pos.x, 1.0f);

	// "#setup" ends at the next '#'; the actions run to the text's end without "#end".
	const CutsceneScriptPtr script = Parse("#action\nwait_key\n#setup\nroom: 4\n# room: 5\nwait_key");
	// The line "# room: 5" starts with '#' and so closes the setup section before its room value
	// is read.
	EXPECT_EQ(script->room, 4);
	// Both wait_key lines count, because the non-action lines between them are skipped.
	EXPECT_EQ(script->actions.size(), 2u);
}

TEST(CutsceneScript, ParametersAsNumbers)
{
	// Integers read a leading signed number and stop at the first other character, so 1.9 gives 1.
	// Text without digits and values too large for int32 give 0.
	const std::pair<const char*, int32_t> ints[]{
		{"12", 12}, {"-3", -3}, {"+4", 4}, {"7abc", 7}, {"1.9", 1}, {"abc", 0}, {"", 0}, {"99999999999", 0}};
	for (const auto& [text, value] : ints)
		EXPECT_EQ(ScriptParamToInt(text), value) << text;

	// Floats likewise read a leading number; nan, inf and values that overflow a float all give 0.
	const std::pair<const char*, float> floats[]{
		{"1.5", 1.5f}, {"-2", -2.0f}, {"2s", 2.0f}, {"nan", 0.0f}, {"inf", 0.0f}, {"1e39", 0.0f}, {"x", 0.0f}};
	for (const auto& [text, value] : floats)
		EXPECT_EQ(ScriptParamToFloat(text), value) << text;
}

TEST(CutsceneScript, LoadedFromTheLevelDirectory)
{
	// The archive holds level 1's script under its level directory, plus an empty SCRIPT.02 and a
	// SCRIPT.100 at the root. Level 3's script exists only as a loose file in the addon directory,
	// which the Vfs also searches.
	SampleData::ArchiveBuilder archive;
	archive.Add("LEVEL01/SCRIPT.01", {'#', 'a', 'c', 't', 'i', 'o', 'n', '\n', 'w', 'a', 'i', 't', '_', 'k', 'e', 'y'});
	archive.Add("SCRIPT.02", {});
	archive.Add("SCRIPT.100", {'#', 'a', 'c', 't', 'i', 'o', 'n'});
	const std::vector<uint8_t> bytes = archive.Build();
	TestSupport::WriteStringToFile("TEST.BIN", std::string(bytes.begin(), bytes.end()));
	std::filesystem::create_directories("addon/LEVEL03");
	TestSupport::WriteStringToFile("addon/LEVEL03/SCRIPT.03", "#action\nsay \"loose file\"\n");
	const Vfs vfs("TEST.BIN", "addon");

	const CutsceneScriptPtr one = LoadCutsceneScript(vfs, 1);
	ASSERT_NE(one, nullptr);
	EXPECT_EQ(one->actions.size(), 1u);
	EXPECT_EQ(LoadCutsceneScript(vfs, 2), nullptr); // empty
	const CutsceneScriptPtr three = LoadCutsceneScript(vfs, 3);
	ASSERT_NE(three, nullptr);
	EXPECT_EQ(three->actions[0].params[0], "loose file");
	EXPECT_EQ(LoadCutsceneScript(vfs, 4), nullptr); // missing
	// No script is returned for level 100, even though the archive has a root-level SCRIPT.100.
	EXPECT_EQ(LoadCutsceneScript(vfs, 100), nullptr);
}

} // namespace

} // namespace Varkhold
