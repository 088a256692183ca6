// The RESOURCE file of a level: name, sky, object kinds, wall textures, sounds.

#include "resources/map_loader.h"

#include "resources/game_resources_loader.h"
#include "resources/level_text.h"

#include "common/log.h"

#include <cstring>
#include <string>

namespace Varkhold
{

namespace
{

using namespace LevelText;

size_t SkipSpaces(std::string_view text, size_t position)
{
	// Returns the first non-space position at or after position, or the text's size.
	while (position < text.size() && IsSpace(text[position]))
		++position;
	return position;
}

// The text from the keyword (case-sensitive) to the next "#end" or the text's end.
std::string_view SoundsSection(std::string_view text, std::string_view keyword)
{
	// The section starts at the keyword itself; ParseSoundsDescriptions skips that first line.
	const size_t start = text.find(keyword);
	if (start == std::string_view::npos)
		return {};
	const size_t end = text.find("#end", start);
	return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

void ClearSounds(SoundDescription (&sounds)[MapData::c_map_sounds_count])
{
	for (SoundDescription& sound : sounds)
		sound = SoundDescription{};
}

// The lines after the keyword's line up to the next "#end" (both case-insensitive).
std::string_view LinesUntilEnd(std::string_view text, size_t keyword_position)
{
	// A keyword on the last line, with no newline after it, gives an empty range.
	const size_t line_end = text.find('\n', keyword_position);
	if (line_end == std::string_view::npos)
		return {};
	const size_t start = line_end + 1;
	// With no "#end" the range runs to the text's end.
	const size_t end = FindIgnoreCase(text, "#end", start);
	return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

} // namespace

void MapLoader::LoadMapName(std::string_view text, MapData& map)
{
	// Cleared first, so a missing or empty entry leaves an empty name.
	CopyToField("", map.map_name);
	const size_t found = FindIgnoreCase(text, "#name");
	if (found == std::string_view::npos)
	{
		Log::Info("Warning, level has no \"#name\"");
		return;
	}
	// White space, then one separator character; what follows up to the line's end is the name.
	size_t position = SkipSpaces(text, found + 5) + 1;
	// Guards a "#name" at the very end of the text, where the skip ran one past it; for
	// "#name=Keep\r\n" the name is Keep.
	if (position > text.size())
		return;
	size_t end = position;
	while (end < text.size() && text[end] != '\0' && text[end] != '\n' && text[end] != '\r')
		++end;
	CopyToField(text.substr(position, end - position), map.map_name);
}

void MapLoader::LoadSkyTextureName(std::string_view text, MapData& map)
{
	CopyToField("", map.sky_texture_name);
	const size_t found = FindIgnoreCase(text, "#sky");
	if (found == std::string_view::npos)
	{
		Log::Info("Warning, level has no \"#sky\"");
		return;
	}
	// Four characters for "#sky", then spaces and one separator character.
	size_t position = SkipSpaces(text, found + 4) + 1;
	if (position > text.size())
		return;
	// Unlike the name, spaces after the separator are skipped and the texture name ends at the
	// first space, so "#sky = sky01 x" gives sky01.
	position = SkipSpaces(text, position);
	size_t end = position;
	while (end < text.size() && !IsSpace(text[end]) && text[end] != '\0')
		++end;
	CopyToField(text.substr(position, end - position), map.sky_texture_name);
}

void MapLoader::LoadModelsDescription(std::string_view text, MapData& map)
{
	// Descriptions are appended; the vector is not cleared here, and the cap counts entries
	// already present.
	const size_t found = FindIgnoreCase(text, "#newobjects");
	if (found == std::string_view::npos)
		return;
	Lines lines(LinesUntilEnd(text, found));
	std::string_view line;
	while (lines.Next(line))
	{
		// Placements name kinds by one byte: more kinds can never be used, and
		// each one costs a model load.
		if (map.models_description.size() == MapData::c_max_models_descriptions)
		{
			Log::Info("Warning, level has more than ", MapData::c_max_models_descriptions, " object kinds; the rest are ignored");
			return;
		}
		Words words(line);
		MapData::ModelDescription description{};
		int32_t shadow = 0;
		// Stored scaled by 256, so 128 gives 0.5.
		if (words.Float(description.radius))
			description.radius /= 256.0f;
		if (words.Int(shadow))
			description.cast_shadow = shadow != 0;
		for (int32_t& param : description.params)
			words.Int(param);
		words.UInt(description.ambient_sfx_number);
		words.UInt(description.event_sfx_number);
		// Fields come in a fixed order, so a missing earlier number can shift the words later
		// fields read.
		CopyToField(words.Next(), description.file_name);
		CopyToField(words.Next(), description.animation_file_name);
		map.models_description.push_back(description);
	}
}

void MapLoader::LoadWallsTextures(std::string_view text, const char* gfx_path, MapData& map)
{
	// Every slot is reset, so numbers the section omits keep empty paths.
	for (MapData::WallTextureDescription& description : map.walls_textures)
		description = MapData::WallTextureDescription{};
	const size_t found = FindIgnoreCase(text, "#GFX");
	if (found == std::string_view::npos)
		return;
	Lines lines(LinesUntilEnd(text, found));
	std::string_view line;
	while (lines.Next(line))
	{
		Words words(line);
		uint32_t number = 0;
		if (!words.UInt(number))
			continue;
		// The separator word must exist but is never checked.
		const std::string_view separator = words.Next();
		const std::string_view name = words.Next();
		if (separator.empty() || name.empty())
			continue;
		// A repeated number overwrites the path; flags are overwritten only for the characters
		// present.
		if (number >= MapData::c_max_walls_textures)
		{
			Log::Info("Warning, wall texture number ", number, " is out of range");
			continue;
		}
		MapData::WallTextureDescription& description = map.walls_textures[number];
		// The prefix and the name are joined with no separator added.
		CopyToField(std::string(gfx_path) + std::string(name), description.file_path);
		const std::string_view flags = words.Next();
		// Up to three flag characters; '.' means false and anything else true, so "x.x" gives
		// true, false, true.
		for (size_t i = 0; i < 3 && i < flags.size(); ++i)
			description.flags[i] = flags[i] != '.';
	}
}

void LoadMapSounds(std::string_view text, MapData& map)
{
	ClearSounds(map.map_sounds);
	// A sound numbered N goes to slot N minus c_map_sounds_first_number.
	const std::string_view section = SoundsSection(text, "#newsounds");
	if (!section.empty())
		ParseSoundsDescriptions(section, MapData::c_map_sounds_first_number, map.map_sounds);
}

void LoadMapAmbientSounds(std::string_view text, MapData& map)
{
	ClearSounds(map.ambient_sounds);
	// Ambient numbers are used directly as slot indices.
	const std::string_view section = SoundsSection(text, "#ambients");
	if (!section.empty())
		ParseSoundsDescriptions(section, 0, map.ambient_sounds);
}

} // namespace Varkhold
