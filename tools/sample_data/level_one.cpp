#include "sample_data/game_description.h"
#include "sample_data/level_art.h"
#include "sample_data/levels.h"

namespace Varkhold::SampleData
{

namespace
{

// Wall texture numbers of the level's #GFX list.
constexpr uint8_t c_stone = 1, c_brick = 2, c_panel = 3, c_grate = 4;
constexpr uint8_t c_door = 90, c_slab = 91; // above 86: moving walls that block from both sides

// Level object kinds of its #newobjects list.
constexpr uint8_t c_column = 0, c_crate = 1, c_switch = 3, c_red_key = 4, c_lamp = 5, c_torch = 6;

// Angle codes: the angle is code x 45 degrees + 180 degrees.
constexpr uint8_t c_east = 4, c_north = 6, c_west = 0;

void SetFloorTextures(LevelMap& map)
{
	for (unsigned look = 0; look < 6; ++look)
		map.SetFloorTexture(look, MakeFloorTexture(look));
	map.SetFloorTexture(10, MakeFloorTexture(4));
	map.SetFloorTexture(11, MakeFloorTexture(5));
}

void BuildStartRoom(LevelMap& map)
{
	// Room A: cells 2-9 x 2-9, the corridor leaves east at rows 5 and 6.
	map.Room(2, 2, 10, 10, c_stone, {{9, 5}, {9, 6}});
	map.Surfaces(2, 2, 9, 9, 0, 10);
	map.Ceiling(5, 5, 6, 6, c_no_surface); // open to the sky
	map.PlayerStart(3.5f, 3.5f, c_east, 0);
	map.Model(6, 3, c_column);
	map.Model(8, 8, c_crate); // breakable
	map.Model(9, 9, c_lamp);
	map.Model(2, 9, c_torch);
	map.Item(5, 8, Item::c_health);
	map.Item(8, 3, Item::c_bullets);
	map.Item(4, 6, Item::c_pistol);
	map.Item(7, 6, Item::c_armor, 8); // deathmatch only
	map.Item(9, 2, Item::c_barrel);
	map.AddLight({5.5f, 5.5f, 1.0f, 5.0f, 120, 0});
	map.AmbientSound(8, 8, 9, 9, 1);
}

void BuildCorridor(LevelMap& map)
{
	// Rows 5 and 6 from x 10 to 22, closed at x 13-14 by a thick door.
	for (int x = 10; x < 22; ++x)
	{
		map.Wall(float(x + 1), 5.0f, float(x), 5.0f, c_brick);
		map.Wall(float(x), 7.0f, float(x + 1), 7.0f, c_brick);
	}
	map.Surfaces(10, 5, 21, 6, 2, 11);
	map.AddLight({17.5f, 6.0f, 0.5f, 4.0f, 90, 0});
	map.Monster(19.5f, 6.0f, Monster::c_grunt, c_west, 7);
}

void BuildDoor(LevelMap& map)
{
	map.WallInCell(13, 5, 13.0f, 6.0f, 13.0f, 5.0f, c_door);
	map.WallInCell(13, 6, 13.0f, 7.0f, 13.0f, 6.0f, c_door);
	map.WallInCell(14, 5, 14.0f, 5.0f, 14.0f, 6.0f, c_door);
	map.WallInCell(14, 6, 14.0f, 6.0f, 14.0f, 7.0f, c_door);
}

void BuildExitRoom(LevelMap& map)
{
	// Room C: cells 22-29 x 2-9, half open to the sky, with the exit plate at (28, 6).
	map.Room(22, 2, 30, 10, c_panel, {{22, 5}, {22, 6}});
	map.Surfaces(22, 2, 29, 9, 1, 10);
	map.Ceiling(26, 2, 29, 9, c_no_surface);
	map.WallInCell(25, 8, 25.0f, 8.0f, 26.0f, 8.0f, c_grate); // a see-through grate, both faces
	map.WallInCell(25, 7, 26.0f, 8.0f, 25.0f, 8.0f, c_grate);
	map.PlayerStart(24.5f, 6.5f, c_east, 2);
	map.Monster(26.5f, 8.5f, Monster::c_spitter, c_west, 6);
	map.Monster(27.5f, 3.5f, Monster::c_brute, c_north, 4);
	map.Item(24, 3, Item::c_shotgun);
	map.Item(24, 8, Item::c_shells);
	map.Item(29, 9, Item::c_invisibility);
	map.Model(29, 2, c_torch);
	map.AddLight({28.0f, 6.0f, 1.0f, 4.5f, 110, 0});
}

void BuildKeyRoom(LevelMap& map)
{
	// Room B: cells 2-9 x 14-21, reached only by the teleport; the key's
	// alcove (cells 5-6 x 22-23) is closed by a slab that the switch raises.
	map.Room(2, 14, 10, 22, c_stone, {{5, 21}, {6, 21}});
	map.WallInCell(5, 22, 5.0f, 22.0f, 6.0f, 22.0f, c_slab);
	map.WallInCell(6, 22, 6.0f, 22.0f, 7.0f, 22.0f, c_slab);
	map.Model(5, 23, c_red_key); // before the alcove's walls take the cells around it
	map.Wall(5.0f, 22.0f, 5.0f, 23.0f, c_stone);
	map.Wall(5.0f, 23.0f, 5.0f, 24.0f, c_stone);
	map.Wall(5.0f, 24.0f, 6.0f, 24.0f, c_stone);
	map.Wall(6.0f, 24.0f, 7.0f, 24.0f, c_stone);
	map.Wall(7.0f, 24.0f, 7.0f, 23.0f, c_stone);
	map.Wall(7.0f, 23.0f, 7.0f, 22.0f, c_stone);
	map.Surfaces(2, 14, 9, 21, 3, 10);
	map.Surfaces(5, 22, 6, 23, 3, 10);
	map.Model(3, 18, c_switch, 7, c_east);
	map.Item(8, 15, Item::c_armor);
	map.Item(3, 15, Item::c_bullets);
	map.PlayerStart(6.5f, 17.5f, c_north, 1);
	map.Monster(8.5f, 19.5f, Monster::c_grunt, c_west, 7);
	map.AddLight({6.0f, 18.0f, 1.0f, 5.0f, 100, 0});
	map.AmbientSound(2, 14, 9, 21, 2);
}

std::string Resource()
{
	return JoinLines({
		"#name =The Hollow Gate",
		"#sky = SKY1.CEL",
		"; radius shadow p1 height kind breakable health ambient sound model animation",
		"#newobjects",
		"64 1 0 0 0 0 0 0 0 COLUMN.3O",
		"64 1 0 32 0 3 30 0 82 CRATE.3O",
		"0 1 0 0 0 0 0 0 0 CRATEBRK.3O",
		"40 0 0 0 -1 0 0 0 81 SWITCH.3O SWITCH.ANI",
		"30 0 0 0 141 0 0 0 0 REDKEY.3O %KEYSPIN.ANI",
		"30 1 0 0 0 0 0 1 0 LAMP.3O LAMP.ANI",
		"16 0 1 0 0 0 0 0 0 TORCHPOL.3O", // drawn as the description file's first sprite object
		"#end",
		"#GFX walls",
		"1 = STONE.CEL ...",
		"2 = BRICK.CEL ...",
		"3 = PANEL.CEL ...",
		"4 = GRATE.CEL .#.",
		"90 = DOOR.CEL ...",
		"91 = SLAB.CEL ...",
		"#end",
		"#newsounds",
		"80 = DOOROPEN.RAW",
		"81 = SWITCH.RAW v=100",
		"82 = CRATEBRK.RAW",
		"#end",
		"#ambients",
		"1 = HUM.RAW v=60",
		"2 = WIND.RAW",
		"#end",
	});
}

std::string Process()
{
	return JoinLines({
		"; Messages",
		"#mess 1",
		"Delay 4",
		"Text -1 40 \"Find the red key to open this door.\"",
		"#end",
		"#mess 2",
		"Delay 3",
		"Text -1 40 \"The door opens.\"",
		"#end",
		"#mess 3",
		"Delay 4",
		"Text -1 40 \"A hidden alcove opens.\"",
		"Text -1 52 \"Something glints inside.\"",
		"#end",
		"#mess 4",
		"Delay 3",
		"Text -1 40 \"The way on is open.\"",
		"#end",
		"",
		"; The corridor door: needs the red key",
		"#proc1",
		"RedKey",
		"LockMessage 1",
		"OnMessage 2",
		"SfxId 80",
		"SfxPosxy 13 6",
		"Speed 10",
		"BackWait 4",
		"checkback",
		"#action",
		"up 13 5 128",
		"up 13 6 128",
		"up 14 5 128",
		"up 14 6 128",
		"#end",
		"",
		"; The switch in the key room raises the alcove's slab and lights it",
		"#proc 2",
		"LinkSwitchAt 3 18",
		"OnMessage 3",
		"SfxId 81",
		"Speed 5",
		"#action",
		"up 5 22 128",
		"up 6 22 128",
		"source 6 23 12 200 0",
		"#end",
		"",
		"; The exit plate",
		"#proc 3",
		"OnMessage 4",
		"EndDelay 1.5",
		"#end",
		"",
		"#links",
		"link 13 5 1",
		"link 13 6 1",
		"link 14 5 1",
		"link 14 6 1",
		"link 3 18 2",
		"floor 28 6 3",
		"#end",
		"",
		"#teleports",
		"tp 3 8 1408 4224 1",
		"tp 9 15 1152 1152 3",
		"#end",
		"",
		"#stopani 38",
	});
}

} // namespace

Level MakeLevelOne()
{
	Level level;
	level.number = 1;
	SetFloorTextures(level.map);
	BuildDoor(level.map); // first: its cells are the ones the door procedure moves
	BuildStartRoom(level.map);
	BuildCorridor(level.map);
	BuildExitRoom(level.map);
	BuildKeyRoom(level.map);
	level.resource = Resource();
	level.process = Process();
	return level;
}

} // namespace Varkhold::SampleData
