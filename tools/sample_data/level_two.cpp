/*
 * Builds level 2, the columned hall, and level 99, the cutscene scene, as LevelMap contents plus
 * resource and process text. Cells named in the process scripts have to match the cells that the
 * map code gives to WallInCell, Model and the floors.
 */
#include "sample_data/game_description.h"
#include "sample_data/level_art.h"
#include "sample_data/levels.h"

namespace Varkhold::SampleData
{

namespace
{

// Wall numbers match the #gfx list of Resource; the object kinds are positions in its #NewObjects
// list.
constexpr uint8_t c_brick = 1, c_panel = 2, c_target = 5, c_door = 90;
constexpr uint8_t c_column = 0, c_fan = 1, c_plant = 2;
constexpr uint8_t c_east = 4, c_north = 6, c_west = 0, c_south = 2;

std::string Resource()
{
	return JoinLines({
		"#NAME:The Pillared Hall",
		"#SKY = SKY1.CEL",
		"#NewObjects",
		"64 1 0 0 0 0 0 0 0 COLUMN.3O",
		"0 0 0 0 0 0 0 2 0 FAN.3O FAN.ANI",
		"16 0 2 0 0 0 0 0 0 TORCHPOL.3O",
		"#END",
		"#gfx",
		"1 = BRICK.CEL ...",
		"2 = PANEL.CEL ...",
		"5 = TARGET.CEL ...",
		"90 = DOOR.CEL ...",
		"#end",
		"#newsounds",
		"80 = DOOROPEN.RAW",
		"#end",
		"#ambients",
		"2 = WIND.RAW v=80",
		"#end",
	});
}

std::string Process()
{
	// "move 16 9" and "shoot 10 16" name the door and target cells. "floor 19 9" is in the
	// corridor and "floor 6 6" is next to the first player start.
	return JoinLines({
		"#mess 1",
		"Delay 5",
		"Text -1 40 \"Shoot the target to open the exit.\"",
		"#end",
		"#mess 2",
		"Delay 3",
		"Text -1 40 \"Well done.\"",
		"#end",
		"",
		"; Shooting the target slides the exit door aside",
		"#proc 1",
		"SfxId 80",
		"Speed 5",
		"#action",
		"move 16 9 0 256",
		"#end",
		"",
		"; The exit",
		"#proc 2",
		"OnMessage 2",
		"EndDelay 1",
		"#end",
		"",
		"; A hint on the way in",
		"#proc 3",
		"FirstMessage 1",
		"#end",
		"",
		"#links",
		"shoot 10 16 1",
		"floor 19 9 2",
		"floor 6 6 3",
		"#end",
	});
}

} // namespace

Level MakeLevelTwo()
{
	Level level;
	level.number = 2;
	LevelMap& map = level.map;
	// Slots 0..5 take floor looks 1..6, one above their slot number.
	for (unsigned look = 0; look < 6; ++look)
		map.SetFloorTexture(look, MakeFloorTexture(look + 1));
	map.SetFloorTexture(10, MakeFloorTexture(4));
	// These two are placed before the room so that cells (16, 9) and (10, 16) hold exactly what
	// the process script moves and links. Their pieces fill the gaps that the openings (15, 9) and
	// (10, 15) leave on lines x = 16 and y = 16.
	map.WallInCell(16, 9, 16.0f, 10.0f, 16.0f, 9.0f, c_door);
	map.WallInCell(10, 16, 10.0f, 16.0f, 11.0f, 16.0f, c_target);
	map.Room(4, 4, 16, 16, c_brick, {{15, 9}, {10, 15}});
	// The corridor runs along lines y = 9 and y = 10 from x 16 to 21, and the piece at x 21 closes
	// its far end.
	for (int x = 16; x < 21; ++x)
	{
		map.Wall(float(x + 1), 9.0f, float(x), 9.0f, c_panel);
		map.Wall(float(x), 10.0f, float(x + 1), 10.0f, c_panel);
	}
	map.Wall(21.0f, 10.0f, 21.0f, 9.0f, c_panel);
	map.Surfaces(4, 4, 15, 15, 0, 10);
	map.Surfaces(16, 9, 20, 9, 2, 10);
	// The 3 x 3 cells under the open sky also play ambient 2, the WIND.RAW entry of #ambients.
	map.Ceiling(9, 9, 11, 11, c_no_surface);
	map.AmbientSound(9, 9, 11, 11, 2);

	map.Model(7, 7, c_column);
	map.Model(13, 7, c_column);
	map.Model(7, 13, c_column);
	map.Model(13, 13, c_column);
	map.Model(10, 10, c_fan);
	map.Model(5, 10, c_plant);
	map.Model(15, 10, c_plant);
	map.Item(5, 14, Item::c_health);
	map.Item(14, 5, Item::c_shells);
	map.Item(8, 10, Item::c_shotgun);
	map.Item(12, 10, Item::c_big_health, 6);
	map.Item(14, 14, Item::c_backpack, 8);
	map.PlayerStart(5.5f, 5.5f, c_east, 0);
	map.PlayerStart(14.5f, 14.5f, c_west, 1);
	map.PlayerStart(5.5f, 14.5f, c_south, 2);
	map.Monster(12.5f, 12.5f, Monster::c_grunt, c_west, 7);
	map.Monster(12.5f, 8.5f, Monster::c_grunt, c_west, 6);
	map.Monster(8.5f, 12.5f, Monster::c_spitter, c_south, 7);
	map.Monster(18.5f, 9.5f, Monster::c_brute, c_west, 4);
	map.AddLight({10.0f, 10.0f, 2.0f, 7.0f, 100, 0});
	map.AddLight({18.5f, 9.5f, 0.5f, 3.0f, 80, 20});
	level.resource = Resource();
	level.process = Process();
	return level;
}

Level MakeSceneLevel()
{
	Level level;
	level.number = 99;
	LevelMap& map = level.map;
	map.SetFloorTexture(0, MakeFloorTexture(1));
	map.SetFloorTexture(1, MakeFloorTexture(4));
	// Wall texture 1 is the STONE.CEL entry of the resource, and model kind 0 is its single
	// #newobjects entry.
	map.Room(24, 24, 34, 34, 1);
	map.Surfaces(24, 24, 33, 33, 0, 1);
	map.Ceiling(27, 30, 30, 33, c_no_surface);
	// The script's room number is the start's number.
	map.PlayerStart(29.0f, 29.0f, c_north, 1);
	map.Model(26, 31, c_column);
	map.Model(31, 31, c_column);
	map.AddLight({29.0f, 29.0f, 1.0f, 6.0f, 120, 0});
	level.resource = JoinLines({
		"#name =Before the Gate",
		"#sky = SKY1.CEL",
		"#newobjects",
		"64 1 0 0 0 0 0 0 0 COLUMN.3O",
		"#end",
		"#GFX",
		"1 = STONE.CEL ...",
		"#end",
	});
	level.process = JoinLines({"; The scene has no mechanisms."});
	return level;
}

} // namespace Varkhold::SampleData
