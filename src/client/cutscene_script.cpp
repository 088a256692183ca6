/*
 * Turns a level's SCRIPT text into a CutsceneScript. The text between "#setup" and the next "#"
 * gives the camera, ambient, room and character blocks. The text between "#action" and "#end"
 * gives one action per line. Parsing never fails: unknown lines are skipped, bad numbers read as
 * 0, coordinates are clamped, and names too long for their field are left empty. The exported
 * helpers at the end turn parameters into numbers, script units into cells and degrees into
 * radians, and the player code uses them as well.
 */
#include "client/cutscene_script.h"

#include "common/log.h"
#include "resources/level_text.h"
#include "resources/vfs.h"

#include <algorithm>
#include <cstdio>

namespace Varkhold
{

namespace
{

using LevelText::Lines;
using LevelText::Words;

constexpr float c_deg_to_rad = 0.017453292f;
// Script coordinates are clamped to 64 cells either way.
constexpr float c_max_offset_cells = 64.0f;
// Character x and y are in 1/192 cell and z is in 1/6144 cell, so x 384 is 2 cells and z 6144 is 1
// cell.
constexpr float c_character_units_per_cell = 192.0f;
constexpr float c_character_z_units_per_cell = 6144.0f;

// The text after the marker up to the end marker (or the end of the text).
std::string_view Section(std::string_view text, std::string_view marker, std::string_view end_marker)
{
	const size_t start = text.find(marker);
	if (start == std::string_view::npos)
		return {};
	// Without an end marker, find gives npos and the substr below keeps everything after the
	// marker.
	const std::string_view section = text.substr(start + marker.size());
	return section.substr(0, section.find(end_marker));
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
	// substr stops at the text's end, so a text shorter than the prefix compares unequal.
	return text.substr(0, prefix.size()) == prefix;
}

// A word that is no number still counts as one value (of 0).
float NextFloat(Words& words)
{
	return ScriptParamToFloat(words.Next());
}

// Names that do not fit their field are refused: a cut name could name another file.
template <size_t N>
void SetName(std::string_view name, char (&field)[N])
{
	// N counts the whole field, so with 16 bytes a name of 15 characters is the longest taken.
	if (name.size() >= N)
	{
		Log::Info("Warning, cutscene file name \"", name, "\" is too long, ignored");
		LevelText::CopyToField("", field);
		return;
	}
	LevelText::CopyToField(name, field);
}

void ReadCharacterLine(std::string_view line, CutsceneScript::Character& character)
{
	Words words(line);
	const std::string_view keyword = words.Next();
	if (keyword == "model")
		SetName(words.Next(), character.model_file_name);
	else if (keyword == "position")
	{
		const float x = NextFloat(words), y = NextFloat(words), z = NextFloat(words), a = NextFloat(words);
		// Values beyond 64 cells either way clamp, so x 20000 becomes 64 cells, not 104.
		character.pos = Vec3(
			ScriptCoordToCells(x, c_character_units_per_cell),
			ScriptCoordToCells(y, c_character_units_per_cell),
			ScriptCoordToCells(z, c_character_z_units_per_cell));
		character.angle = ScriptDegreesToRadians(a);
	}
	else if (keyword == "idle")
	{
		words.Next(); // a number nothing uses
		SetName(words.Next(), character.idle_animation_file_name);
	}
	else if (keyword == "ani")
	{
		const int32_t k = ScriptParamToInt(words.Next());
		// A slot outside 0 to 7 is ignored without a warning, and its name is not read.
		if (k >= 0 && uint32_t(k) < CutsceneScript::c_animations_per_character)
			SetName(words.Next(), character.animation_file_names[k]);
	}
}

// Reads the character's block up to its "end" line. A number out of range
// still has its block read, so that its lines are not taken for setup lines.
void ReadCharacter(std::string_view number_text, Lines& lines, CutsceneScript& script)
{
	const int32_t number = ScriptParamToInt(number_text);
	const bool valid = number >= 0 && uint32_t(number) < CutsceneScript::c_max_characters;
	if (!valid)
		Log::Info("Warning, cutscene character number ", number, " is out of range, ignored");
	else if (script.characters.size() <= size_t(number))
		script.characters.resize(size_t(number) + 1);

	CutsceneScript::Character unused;
	// Out-of-range blocks are read into a throwaway character so that their lines are still used
	// up.
	CutsceneScript::Character& character = valid ? script.characters[size_t(number)] : unused;
	// A repeated number names its files anew.
	LevelText::CopyToField("", character.model_file_name);
	LevelText::CopyToField("", character.idle_animation_file_name);
	for (auto& name : character.animation_file_names)
		LevelText::CopyToField("", name);

	std::string_view line;
	while (lines.Next(line))
	{
		Words words(line);
		// Any line whose first word begins with "end" closes the block; without one, the block
		// runs to the end of the setup text.
		if (StartsWith(words.Next(), "end"))
			break;
		ReadCharacterLine(line, character);
	}
}

void ParseSetup(std::string_view text, CutsceneScript& script)
{
	Lines lines(text);
	std::string_view line;
	while (lines.Next(line))
	{
		if (StartsWith(line, "camera:"))
		{
			Words words(line.substr(7));
			const float x = NextFloat(words), y = NextFloat(words), z = NextFloat(words), a = NextFloat(words);
			script.camera_pos = Vec3(
				ScriptCoordToCells(x, CutsceneScript::c_camera_units_per_cell),
				ScriptCoordToCells(y, CutsceneScript::c_camera_units_per_cell),
				ScriptCoordToCells(z, CutsceneScript::c_camera_units_per_cell));
			script.camera_angle = ScriptDegreesToRadians(a);
		}
		else if (StartsWith(line, "ambient:"))
			script.ambient = ScriptParamToInt(line.substr(8));
		else if (StartsWith(line, "room:"))
			script.room = ScriptParamToInt(line.substr(5));
		else if (StartsWith(line, "character"))
			ReadCharacter(line.substr(9), lines, script);
	}
}

bool FindCommand(std::string_view word, CutsceneScript::Action::Command& out)
{
	using Command = CutsceneScript::Action::Command;
	// Only these six words are commands; a line starting with any other word is dropped.
	static constexpr std::pair<std::string_view, Command> c_commands[]{
		{"delay", Command::Delay},
		{"say", Command::Say},
		{"voice", Command::Voice},
		{"setani", Command::SetAni},
		{"wait_key", Command::WaitKey},
		{"movecamto", Command::MoveCamTo},
	};
	for (const auto& [name, command] : c_commands)
		if (word == name)
		{
			out = command;
			return true;
		}
	return false;
}

// A quoted parameter takes the rest of the line: "text with spaces".
std::string QuotedParam(std::string_view from_quote)
{
	std::string_view text = from_quote.substr(1);
	// Trailing spaces go first, then one closing quote: "Hello there" followed by spaces yields
	// Hello there, and an unclosed quote keeps the rest as it is.
	while (!text.empty() && LevelText::IsSpace(text.back()))
		text.remove_suffix(1);
	if (!text.empty() && text.back() == '"')
		text.remove_suffix(1);
	return std::string(text);
}

void ParseActionLine(std::string_view line, CutsceneScript& script)
{
	// A line starting with ';' is a comment.
	if (!line.empty() && line.front() == ';')
		return;

	size_t position = 0;
	// Each call steps past spaces and returns the next run of non-space characters, or an empty
	// view at the end of the line.
	const auto next_word = [&]() -> std::string_view
	{
		while (position < line.size() && LevelText::IsSpace(line[position]))
			++position;
		const size_t start = position;
		while (position < line.size() && !LevelText::IsSpace(line[position]))
			++position;
		return line.substr(start, position - start);
	};

	CutsceneScript::Action action;
	if (!FindCommand(next_word(), action.command))
		return;

	// At most c_action_params (6) parameters are read; further words are ignored.
	for (std::string& param : action.params)
	{
		const std::string_view word = next_word();
		if (word.empty())
			break;
		if (word.front() == '"')
		{
			// The quoted text starts at position minus the word's length, so say "Hi there" gives
			// params[0] "Hi there"; a lone "" leaves the parameter empty, and either way reading
			// stops.
			if (word != "\"\"")
				param = QuotedParam(line.substr(position - word.size()));
			break;
		}
		param = std::string(word);
	}
	// Parameters not given stay empty strings, which read as 0 when used as numbers.
	script.actions.push_back(std::move(action));
}

void ParseActions(std::string_view text, CutsceneScript& script)
{
	Lines lines(text);
	std::string_view line;
	while (lines.Next(line))
		ParseActionLine(line, script);
}

} // namespace

CutsceneScriptPtr LoadCutsceneScript(const Vfs& vfs, const uint32_t map_number)
{
	// The name format has two digits, so only 0 to 99 name a file.
	if (map_number >= 100)
		return nullptr;

	char directory[16];
	// Map 7 gives "LEVEL07/" and then "LEVEL07/SCRIPT.07".
	std::snprintf(directory, sizeof(directory), "LEVEL%02u/", map_number);
	char file_name[32];
	std::snprintf(file_name, sizeof(file_name), "%sSCRIPT.%02u", directory, map_number);

	const FileContent content = vfs.ReadFile(file_name);
	if (content.empty())
		return nullptr;
	return ParseCutsceneScript(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

CutsceneScriptPtr ParseCutsceneScript(const std::string_view text)
{
	auto script = std::make_shared<CutsceneScript>();
	// The setup section ends at the first "#" after "#setup", such as the one that opens
	// "#action".
	ParseSetup(Section(text, "#setup", "#"), *script);
	ParseActions(Section(text, "#action", "#end"), *script);
	return script;
}

int32_t ScriptParamToInt(const std::string_view param)
{
	Words words(param);
	int32_t value = 0;
	// A failed read gives 0.
	return words.Int(value) ? value : 0;
}

float ScriptParamToFloat(const std::string_view param)
{
	Words words(param);
	float value = 0.0f;
	return words.Float(value) ? value : 0.0f;
}

float ScriptCoordToCells(const float value, const float units_per_cell)
{
	// 640 camera units at 64 per cell are 10 cells; 10000 units would be 156.25 and clamp to 64.
	return std::clamp(value / units_per_cell, -c_max_offset_cells, c_max_offset_cells);
}

float ScriptDegreesToRadians(const float degrees)
{
	return degrees * c_deg_to_rad;
}

} // namespace Varkhold
