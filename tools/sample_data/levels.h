#pragma once

#include "sample_data/level_map.h"

#include <string>

namespace Varkhold::SampleData
{

class ArchiveBuilder;

// The four files of one level, the map still as its builder.
struct Level
{
	unsigned number = 0;
	LevelMap map;
	std::string resource;
	std::string process;
};

// Level 1: a closed room, a corridor behind a locked door that opens with the
// red key, a room reached by a teleport with a switch that opens the key's
// alcove, an exit room, open sky, lights, monsters, items and objects.
Level MakeLevelOne();
// Level 2: a hall with columns; shooting a target slides the exit door open.
Level MakeLevelTwo();
// Level 99: the scene of the cutscenes, with its player start for the room.
Level MakeSceneLevel();

// Every level, the cutscene script and the level art.
void AddLevels(ArchiveBuilder& archive);

// Lines joined with CR LF, as the game's text files are.
std::string JoinLines(std::initializer_list<std::string> lines);

} // namespace Varkhold::SampleData
