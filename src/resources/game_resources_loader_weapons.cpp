/*
 * Reads the [WEAPONS], [ROCKETS] and [GIBS] sections of the resources text into vectors of
 * descriptions. Each loader clears its output, finds its section with FindSection and skips the
 * heading line. Weapons and rockets then read a record count, capped at 256 by ReadCappedCount,
 * and for each record a fixed number of name lines followed by one line of numbers. Gibs are read
 * one per line up to "#end". A missing section leaves the output empty, and a record whose lines
 * run out keeps its default values.
 */
#include "resources/game_resources_loader.h"

#include "common/log.h"
#include "resources/game_resources_loader_lines.h"

#include <algorithm>
#include <cctype>

namespace Varkhold
{

namespace
{

// Cap on records per section, shared by all three loaders.
constexpr uint32_t c_max_records = 256;

uint32_t ReadCappedCount(TextLines& lines, std::string_view header)
{
	std::string_view line;
	lines.Next(line);
	// The count is the first number on the line right after the heading; a larger count is cut to
	// 256 and logged.
	const uint32_t count = WordsReader(line).UInt();
	if (count <= c_max_records)
		return count;
	Log::Info("Warning, section ", header, " announces ", count, " records, only ", c_max_records, " are read");
	return c_max_records;
}

size_t SkipSpaces(std::string_view line, size_t position)
{
	while (position < line.size() && IsSpace(line[position]))
		++position;
	return position;
}

// "KEYWORD <spaces> <separator> <spaces> VALUE"; an abbreviated keyword counts as the whole one.
void ParseWeaponNameLine(std::string_view line, WeaponDescription& weapon)
{
	size_t position = 0;
	while (position < line.size() && std::isalpha(static_cast<unsigned char>(line[position])))
		++position;
	const std::string_view keyword = line.substr(0, position);
	// The first SkipSpaces moves to the separator; the second starts one past it, so exactly one
	// separator character of any kind is dropped.
	position = SkipSpaces(line, position);
	position = SkipSpaces(line, std::min(position + 1, line.size()));
	const std::string_view value = WordsReader(line.substr(position)).Word();

	if (keyword.empty())
		return;
	// Matching is case-sensitive and tested in this order, so "S" alone picks STAT rather than
	// SHOOT; "SH" is needed for SHOOT.
	if (std::string_view("MODEL").starts_with(keyword))
		CopyName(value, weapon.model_file_name);
	else if (std::string_view("STAT").starts_with(keyword))
		CopyName(value, weapon.animation_file_name);
	else if (std::string_view("SHOOT").starts_with(keyword))
		CopyName(value, weapon.shoot_animation_file_name);
}

void ParseWeaponNumbers(std::string_view line, WeaponDescription& weapon)
{
	WordsReader words(line);
	// Eight integers in this fixed order; any beyond the eighth are ignored.
	for (int32_t* value : {&weapon.rocket_type, &weapon.reload_time, &weapon.extra_param, &weapon.y_shift,
			 &weapon.ammo_per_item_unit, &weapon.max_ammo, &weapon.initial_ammo, &weapon.shots_per_fire})
		*value = words.Int();
}

// "KEYWORD SEPARATOR VALUE"; a value beginning with ";" leaves the line out.
void ParseRocketNameLine(std::string_view line, RocketDescription& rocket)
{
	WordsReader words(line);
	const std::string_view keyword = words.Word();
	// The second word is the separator and is discarded unchecked.
	words.Word();
	const std::string_view value = words.Word();
	if (!value.empty() && value.front() == ';')
		return;
	if (keyword == "3d_MODEL")
		CopyName(value, rocket.model_file_name);
	else if (keyword == "ANIMATION")
		CopyName(value, rocket.animation_file_name);
}

void ParseRocketNumbers(std::string_view line, RocketDescription& rocket)
{
	WordsReader words(line);
	rocket.impact_kind = words.Int();
	rocket.gravity = words.Int();
	// The file stores this value scaled by 256, so 512 gives 2.0.
	rocket.float_param = words.Float() / 256.0f;
	rocket.int_params[0] = words.Int();
	rocket.int_params[1] = words.Int();
	for (bool* flag : {&rocket.velocity_along_direction, &rocket.fullbright, &rocket.light_source, &rocket.fourth_flag, &rocket.fifth_flag, &rocket.fast})
		*flag = words.Bool();
	rocket.trail_effect = words.Int();
}

// "N = FILE [s=SOUND]"; the leading number is not used.
void ParseGibLine(std::string_view line, std::vector<GibDescription>& gibs)
{
	const size_t equals = line.find('=');
	if (equals == std::string_view::npos)
		return;
	WordsReader words(line.substr(equals + 1));
	const std::string_view name = words.Word();
	if (name.empty())
		return;
	GibDescription gib{};
	CopyName(name, gib.model_file_name);
	const std::string_view sound = words.Word();
	if (sound.starts_with("s="))
		gib.sfx_number = uint8_t(WordsReader(sound.substr(2)).Int());
	gibs.push_back(gib);
}

} // namespace

void LoadWeaponsDescription(std::string_view text, std::vector<WeaponDescription>& out)
{
	out.clear();
	const std::string_view section = FindSection(text, "[WEAPONS]");
	if (section.empty())
		return;
	TextLines lines(section);
	lines.Skip();
	// Resizing first gives every record its defaults, so one whose lines run out keeps them.
	out.resize(ReadCappedCount(lines, "[WEAPONS]"), WeaponDescription{});
	for (WeaponDescription& weapon : out)
	{
		std::string_view line;
		// Each weapon takes exactly three name lines, whose keywords may come in any order, then
		// one numbers line, with nothing between weapons.
		for (int i = 0; i < 3; ++i)
			if (lines.Next(line))
				ParseWeaponNameLine(line, weapon);
		if (lines.Next(line))
			ParseWeaponNumbers(line, weapon);
	}
}

void LoadRocketsDescription(std::string_view text, std::vector<RocketDescription>& out)
{
	out.clear();
	const std::string_view section = FindSection(text, "[ROCKETS]");
	if (section.empty())
		return;
	TextLines lines(section);
	lines.Skip();
	out.resize(ReadCappedCount(lines, "[ROCKETS]"), RocketDescription{});
	// Skips the line after the count, before the first rocket.
	lines.Skip();
	for (RocketDescription& rocket : out)
	{
		std::string_view line;
		for (int i = 0; i < 2; ++i)
			if (lines.Next(line))
				ParseRocketNameLine(line, rocket);
		if (lines.Next(line))
			ParseRocketNumbers(line, rocket);
		// Each rocket is followed by one line that is skipped unread.
		lines.Skip();
	}
}

void LoadGibsDescription(std::string_view text, std::vector<GibDescription>& out)
{
	out.clear();
	const std::string_view section = FindSection(text, "[GIBS]");
	if (section.empty())
		return;
	out.reserve(16);
	TextLines lines(section);
	lines.Skip();
	std::string_view line;
	// Reading stops at the first line beginning with "#end" (case-sensitive) or at the section's
	// end.
	while (lines.Next(line) && !line.starts_with("#end"))
	{
		ParseGibLine(line, out);
		// Only lines that ParseGibLine accepts count; the 257th accepted gib is removed again,
		// logged, and the rest of the section is not read.
		if (out.size() > c_max_records)
		{
			out.pop_back();
			Log::Info("Warning, section [GIBS] has more than ", c_max_records, " gibs, the rest is ignored");
			return;
		}
	}
}

} // namespace Varkhold
