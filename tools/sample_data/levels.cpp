/*
 * Turns each built level into its four archive files and then adds the shared level art. It also
 * adds the level 1 cutscene: a character model, two animations, a voice and a script that refers
 * to them by name.
 */
#include "sample_data/levels.h"

#include "sample_data/archive_builder.h"
#include "sample_data/byte_writer.h"
#include "sample_data/level_art.h"
#include "sample_data/object_models.h"
#include "sample_data/sound_files.h"

#include <cstdio>

namespace Varkhold::SampleData
{

namespace
{

std::string LevelFileName(const char* kind, unsigned number)
{
	char name[32];
	// The number appears twice, so ("MAP", 1) gives "LEVEL01/MAP.01" and level 99 gives
	// "LEVEL99/MAP.99".
	std::snprintf(name, sizeof(name), "LEVEL%02u/%s.%02u", number, kind, number);
	return name;
}

void AddLevel(ArchiveBuilder& archive, const Level& level)
{
	archive.Add(LevelFileName("MAP", level.number), level.map.EncodeMap());
	archive.Add(LevelFileName("FLOORS", level.number), level.map.EncodeFloors());
	archive.Add(LevelFileName("RESOURCE", level.number), TextBytes(level.resource));
	archive.Add(LevelFileName("PROCESS", level.number), TextBytes(level.process));
}

void AddCutscene(ArchiveBuilder& archive)
{
	CharacterFiles guide = MakeCharacter();
	archive.Add("GUIDE.3O", std::move(guide.model));
	archive.Add("GUIDEIDL.ANI", std::move(guide.idle));
	archive.Add("GUIDEWAV.ANI", std::move(guide.wave));
	archive.Add("VOICE1.WAV", EncodeWavSound({220, 180, 0.15f, 0.8f, 601}));
	// Stored as LEVEL01/SCRIPT.01. The model, animation and voice names it loads are the archive
	// names added just above.
	archive.Add(LevelFileName("SCRIPT", 1), TextBytes(JoinLines({
		"; Opening scene of level 1",
		"#setup",
		"camera: 0 -128 40 90",
		"ambient: 0",
		"room: 1",
		"character 0",
		"model GUIDE.3O",
		"position 0 0 0 270",
		"idle 0 GUIDEIDL.ANI",
		"ani 0 GUIDEWAV.ANI",
		"end",
		"#action",
		"say \"The gate of the Hollow stands before you.\"",
		"voice 0 VOICE1.WAV",
		"setani 0 0",
		"delay 1.5",
		"say \"Find the red key and open the way.\"",
		"movecamto 32 -96 40 100 2",
		"say \"Press a key to begin.\"",
		"wait_key",
		"#end",
	})));
}

} // namespace

std::string JoinLines(std::initializer_list<std::string> lines)
{
	std::string text;
	// Every line, including the last, ends in CR LF; an empty list gives an empty string.
	for (const std::string& line : lines)
		text += line + "\r\n";
	return text;
}

void AddLevels(ArchiveBuilder& archive)
{
	AddLevel(archive, MakeLevelOne());
	AddLevel(archive, MakeLevelTwo());
	AddLevel(archive, MakeSceneLevel());
	AddLevelArt(archive);
	AddCutscene(archive);
}

} // namespace Varkhold::SampleData
