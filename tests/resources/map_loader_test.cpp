/*
 * Builds whole levels in memory with the sample-data LevelMap encoder and packs their map, floors,
 * resource and process files into an archive on disk. MapLoader then loads them from that archive.
 * Some tests patch map bytes after encoding to reach values the encoder does not set, so they
 * depend on fixed byte offsets into the map file. The fixture records every log line so tests can
 * look for exact messages. The cases cover cell placement, which cells procedures make dynamic,
 * level model animations, caching of the last level, and the handling of damaged or random files.
 */
#include "resources/map_loader.h"
#include "resources/vfs.h"
#include "resources_fixtures.h"

#include "sample_data/archive_builder.h"
#include "sample_data/byte_writer.h"
#include "sample_data/level_map.h"

#include "common/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

namespace Varkhold
{
namespace
{

using SampleData::LevelMap;

constexpr float c_pi = 3.14159265f;
// These are byte offsets into the encoded map file where the tests patch cell data and the ambient
// light layer.
constexpr size_t c_cells_offset = 0x18001;
constexpr size_t c_ambient_light_offset = 0x25001;

struct LevelFiles
{
	// The level number used in every file name in the archive; it is 3 unless a test picks
	// another.
	unsigned number = 3;
	std::vector<uint8_t> map, floors;
	std::string resource = "#name =Test\n#sky = SKY.CEL\n";
	// A process file holding only a comment line, so no procedure moves anything.
	std::string process = "; nothing moves\n";
	std::vector<std::pair<std::string, std::vector<uint8_t>>> other_files; // path, content
};

LevelFiles MakeFiles(const LevelMap& map, unsigned number = 3)
{
	LevelFiles files;
	files.number = number;
	files.map = map.EncodeMap();
	files.floors = map.EncodeFloors();
	return files;
}

std::string LevelFileName(const char* kind, unsigned number)
{
	char name[32];
	// For kind "MAP" and number 3, this gives "LEVEL03/MAP.03".
	std::snprintf(name, sizeof(name), "LEVEL%02u/%s.%02u", number, kind, number);
	return name;
}

std::shared_ptr<Vfs> WriteArchive(const std::vector<LevelFiles>& levels)
{
	SampleData::ArchiveBuilder archive;
	for (const LevelFiles& level : levels)
	{
		archive.Add(LevelFileName("MAP", level.number), level.map);
		archive.Add(LevelFileName("FLOORS", level.number), level.floors);
		archive.Add(LevelFileName("RESOURCE", level.number), SampleData::TextBytes(level.resource));
		archive.Add(LevelFileName("PROCESS", level.number), SampleData::TextBytes(level.process));
		for (const auto& [path, content] : level.other_files)
			archive.Add(path, content);
	}
	const std::vector<uint8_t> bytes = archive.Build();
	// Every call overwrites LEVELS.BIN in the working directory, so each loader sees only the
	// levels passed in its own call.
	std::ofstream("LEVELS.BIN", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	return std::make_shared<Vfs>("LEVELS.BIN", nullptr);
}

class MapLoaderTest : public testing::Test
{
protected:
	void SetUp() override
	{
		Log::SetLogListener([this](std::string line) { log_.push_back(line); });
	}

	// Matches whole log lines only, not prefixes.
	bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

	std::vector<std::string> log_;
};

// Every layer of the file is stored column by column; an object placed at
// (x, y) must come out at x + 64 y, never at y + 64 x.
TEST_F(MapLoaderTest, AsymmetricPlacementsLandInTheirCells)
{
	LevelMap level;
	level.WallInCell(3, 10, 3.0f, 10.5f, 4.0f, 10.5f, 7);
	level.WallInCell(30, 30, 30.0f, 30.0f, 31.0f, 30.0f, 8);
	level.Item(10, 3, 5, 3, 2);
	level.Model(20, 5, 1, 7, 0);
	level.Surfaces(2, 7, 2, 7, 9, 62);
	level.Surfaces(7, 2, 7, 2, 4, 5);
	level.AmbientSound(4, 1, 4, 1, 6);
	level.Monster(1.5f, 2.25f, 2, 1, 4);
	level.PlayerStart(5.0f, 6.0f, 4, 3);
	level.AddLight({10.0f, 11.0f, 2.0f, 1.0f, 50, 20});
	level.AddLight({1.0f, 2.0f, 1.0f, 3.0f, 70, 0});
	std::vector<uint8_t> pattern(64 * 64);
	for (size_t i = 0; i < pattern.size(); ++i)
		pattern[i] = uint8_t(i * 7);
	level.SetFloorTexture(3, pattern);
	LevelFiles files = MakeFiles(level);
	// Raw light byte 5 is expected back as ~30, and raw 10 in the wall's light below is expected
	// as ~60.
	files.map[256 * 7 + 3] = 5;
	files.map[256 * 9 + 0] = 5; // column 0 of the light map is not read
	files.map[65535 + 8 * (3 + 64 * 10) + 2] = 10;
	files.map[c_cells_offset + 11 * (64 * 30 + 30) + 1] = 100; // neither 64 nor 128: no wall
	// The two ambient light writes sit at mirrored positions, so a transposed read would swap
	// which cell gets 108 and which gets 0.
	files.map[c_ambient_light_offset + 64 * 1 + 2] = 0;
	files.map[c_ambient_light_offset + 64 * 2 + 1] = 20;

	MapLoader loader(WriteArchive({files}));
	const MapDataConstPtr map = loader.LoadMap(3);
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map->number, 3u);

	ASSERT_EQ(map->static_walls.size(), 1u);
	EXPECT_EQ(map->map_index[3 + 64 * 10].GetKind(), MapData::IndexElement::StaticWall);
	// The cell's index entry points at slot 0 of static_walls, the only wall kept, because the
	// wall at (30, 30) was dropped.
	EXPECT_EQ(map->map_index[3 + 64 * 10].GetIndex(), 0u);
	EXPECT_EQ(map->map_index[30 + 64 * 30].GetKind(), MapData::IndexElement::None);
	const MapData::Wall& wall = map->static_walls[0];
	EXPECT_EQ(wall.x0, 3.0f);
	EXPECT_EQ(wall.y0, 10.5f);
	EXPECT_EQ(wall.x1, 4.0f);
	EXPECT_EQ(wall.y1, 10.5f);
	EXPECT_EQ(wall.texture_span, 1.0f);
	EXPECT_EQ(wall.texture_id, 7u);
	EXPECT_EQ(wall.lights[2], uint8_t(~60));

	ASSERT_EQ(map->items.size(), 1u);
	EXPECT_EQ(map->map_index[10 + 64 * 3].GetKind(), MapData::IndexElement::Item);
	// An item's position is its cell centre, so cell (10, 3) gives 10.5, 3.5. Angle argument 2
	// comes out as 2 pi / 4 + pi, and the monster's argument 1 below comes out as pi / 4 + pi.
	EXPECT_EQ(map->items[0].x, 10.5f);
	EXPECT_EQ(map->items[0].y, 3.5f);
	EXPECT_EQ(map->items[0].item_id, 5u);
	EXPECT_EQ(map->items[0].difficulty_flags, 3u);
	EXPECT_FLOAT_EQ(map->items[0].angle, 2.0f * c_pi / 4.0f + c_pi);

	ASSERT_EQ(map->static_models.size(), 1u);
	EXPECT_EQ(map->map_index[20 + 64 * 5].GetKind(), MapData::IndexElement::StaticModel);
	EXPECT_EQ(map->static_models[0].model_id, 1u);
	EXPECT_EQ(map->static_models[0].is_dynamic, 0u);

	EXPECT_EQ(map->floor_textures[2 + 64 * 7], 9u);
	EXPECT_EQ(map->ceiling_textures[2 + 64 * 7], 62u);
	EXPECT_EQ(map->floor_textures[7 + 64 * 2], 4u);
	EXPECT_EQ(map->ambient_sound_map[4 + 64 * 1], 6u);
	// The transposed cell (1, 4) must hold nothing.
	EXPECT_EQ(map->ambient_sound_map[1 + 64 * 4], 0u);
	EXPECT_EQ(map->ambient_lightmap[1 + 64 * 2], 108u);
	EXPECT_EQ(map->ambient_lightmap[2 + 64 * 1], 0u);
	EXPECT_EQ(map->lightmap[256 * 7 + 3], uint8_t(~30));
	EXPECT_EQ(map->lightmap[256 * 9], 0u);
	// Pattern byte 100 was 700 truncated to 8 bits, which is 188.
	EXPECT_EQ(map->floor_textures_data[3][100], uint8_t(700));

	ASSERT_EQ(map->monsters.size(), 2u);
	EXPECT_EQ(map->monsters[0].x, 1.5f);
	EXPECT_EQ(map->monsters[0].y, 2.25f);
	EXPECT_EQ(map->monsters[0].monster_id, 2u);
	EXPECT_FLOAT_EQ(map->monsters[0].angle, c_pi / 4.0f + c_pi);
	EXPECT_EQ(map->monsters[0].difficulty_flags, 4u);
	// The player start is stored as a second monster with id 0 and keeps its difficulty flags of
	// 3.
	EXPECT_EQ(map->monsters[1].monster_id, 0u);
	EXPECT_EQ(map->monsters[1].difficulty_flags, 3u);

	ASSERT_EQ(map->lights.size(), 2u);
	EXPECT_EQ(map->lights[0].inner_radius, 0.0f); // outer not above inner
	// Outer radii 1 and 3 come out as 1.25 and 3.25, a quarter larger. The first light's raw 20 is
	// expected as a maximum level of 108, the same value the ambient light byte 20 gave above.
	EXPECT_EQ(map->lights[0].outer_radius, 1.25f);
	EXPECT_EQ(map->lights[0].power, 50.0f);
	EXPECT_EQ(map->lights[0].max_light_level, 108.0f);
	EXPECT_EQ(map->lights[1].inner_radius, 1.0f);
	EXPECT_EQ(map->lights[1].outer_radius, 3.25f);
	EXPECT_TRUE(Logged("Loading map 3"));
}

TEST_F(MapLoaderTest, CellsMovedByProceduresHoldDynamicWallsAndModels)
{
	LevelMap level;
	level.WallInCell(3, 10, 3.0f, 10.0f, 4.0f, 10.0f, 90);
	level.WallInCell(4, 10, 4.0f, 10.0f, 5.0f, 10.0f, 1);
	level.Model(20, 5, 0);
	LevelFiles files = MakeFiles(level);
	// The move command names cell (3, 10), and the rotate command's fractional 20.7, 5.2 falls in
	// the model's cell (20, 5). The light command names cell (4, 10), whose wall stays static.
	files.process = "#proc 1\n#action\nmove 3 10 0 256\nrotate 20.7 5.2 0 0 90\nlight 4 10 1 2 3\n#end\n";
	MapLoader loader(WriteArchive({files}));
	const MapDataConstPtr map = loader.LoadMap(3);
	ASSERT_NE(map, nullptr);
	ASSERT_EQ(map->dynamic_walls.size(), 1u);
	ASSERT_EQ(map->static_walls.size(), 1u); // a light command moves nothing
	EXPECT_EQ(map->dynamic_walls[0].texture_id, 90u);
	EXPECT_EQ(map->map_index[3 + 64 * 10].GetKind(), MapData::IndexElement::DynamicWall);
	EXPECT_EQ(map->map_index[4 + 64 * 10].GetKind(), MapData::IndexElement::StaticWall);
	EXPECT_EQ(map->static_models[0].is_dynamic, 1u);
}

// A level object's animation name may begin with "%", which is not part of the file's name.
TEST_F(MapLoaderTest, LevelModelsLoadTheirAnimationFrames)
{
	LevelFiles files = MakeFiles(LevelMap());
	// The three descriptions name the animation with '%', without it, and not at all. The first
	// two must both find LEVEL03/ANI/CRATE.ANI.
	files.resource +=
		"#newobjects\n"
		"64 0 0 0 0 0 0 0 0 CRATE.3O %CRATE.ANI\n"
		"64 0 0 0 0 0 0 0 0 CRATE.3O CRATE.ANI\n"
		"64 0 0 0 0 0 0 0 0 CRATE.3O\n"
		"#end\n";
	// The same triangle serves as the 3O reference frame and as every ANI frame.
	const TestFixtures::Frame triangle = {{{0, 0, 0}}, {{2048, 0, 0}}, {{0, 2048, 0}}};
	const TestFixtures::Polygon polygon = {{0, 1, 2, 0xFFFF}, {}, 0, 0, 0};
	files.other_files = {
		{"LEVEL03/3D/CRATE.3O", TestFixtures::Make3O({polygon}, triangle, 1, std::vector<uint8_t>(64, 1))},
		{"LEVEL03/ANI/CRATE.ANI", TestFixtures::MakeAni(3, {triangle, triangle, triangle})},
	};
	MapLoader loader(WriteArchive({files}));
	const MapDataConstPtr map = loader.LoadMap(3);
	ASSERT_NE(map, nullptr);
	ASSERT_EQ(map->models.size(), 3u);
	EXPECT_EQ(map->models[0].frames_count, 3u);
	EXPECT_EQ(map->models[1].frames_count, 3u);
	EXPECT_EQ(map->models[2].frames_count, 1u); // no animation: the reference frame
}

TEST_F(MapLoaderTest, KeepsTheLastLevelAndReturnsItAgain)
{
	LevelMap level;
	level.WallInCell(3, 10, 3.0f, 10.0f, 4.0f, 10.0f, 1);
	MapLoader loader(WriteArchive({MakeFiles(level, 3), MakeFiles(level, 4)}));
	const MapDataConstPtr first = loader.LoadMap(3);
	ASSERT_NE(first, nullptr);
	// Asking again for the level already loaded returns the same object.
	EXPECT_EQ(loader.LoadMap(3), first);
	const MapDataConstPtr other = loader.LoadMap(4);
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(other->number, 4u);
	const MapDataConstPtr again = loader.LoadMap(3);
	ASSERT_NE(again, nullptr);
	// Loading level 4 dropped level 3, so asking for 3 again builds a new object with the same
	// number.
	EXPECT_NE(again, first);
	EXPECT_EQ(again->number, 3u);

	log_.clear();
	// Number 100 gives null without any log line. Number 7 has no files, so it logs "Map 7 not
	// found".
	EXPECT_EQ(loader.LoadMap(100), nullptr);
	EXPECT_TRUE(log_.empty());
	EXPECT_EQ(loader.LoadMap(7), nullptr);
	EXPECT_TRUE(Logged("Map 7 not found"));
	EXPECT_EQ(loader.LoadMap(3), again); // a failed load keeps the last level
}

TEST_F(MapLoaderTest, DamagedFilesGiveNoLevel)
{
	LevelMap level;
	level.WallInCell(3, 10, 3.0f, 10.0f, 4.0f, 10.0f, 1);
	level.Monster(1.0f, 1.0f, 1, 0, 7);
	level.AddLight({1.0f, 1.0f, 1.0f, 2.0f, 10, 0});
	const LevelFiles good = MakeFiles(level, 5);
	// The light count is 16 bits, and the single light takes 12 bytes, so the monster count sits
	// at lights_offset + 14.
	const size_t lights_offset = 0x27001;

	struct Case
	{
		const char* what;
		std::function<void(LevelFiles&)> damage;
	};
	const Case cases[] = {
		{"empty process", [](LevelFiles& f) { f.process.clear(); }},
		{"empty resource", [](LevelFiles& f) { f.resource.clear(); }},
		{"map cut in its cells", [](LevelFiles& f) { f.map.resize(100000); }},
		{"map without light count", [&](LevelFiles& f) { f.map.resize(lights_offset + 1); }},
		{"map cut in its lights", [&](LevelFiles& f) { f.map.resize(lights_offset + 2 + 5); }},
		{"map without monster count", [&](LevelFiles& f) { f.map.resize(lights_offset + 2 + 12); }},
		{"map cut in its monsters", [](LevelFiles& f) { f.map.pop_back(); }},
		{"light count past the end", [&](LevelFiles& f) { f.map[lights_offset] = 0xFF; f.map[lights_offset + 1] = 0xFF; }},
		{"monster count past the end", [&](LevelFiles& f) { f.map[lights_offset + 14] = 0xFF; }},
		{"floors one byte short", [](LevelFiles& f) { f.floors.pop_back(); }},
		{"floors empty", [](LevelFiles& f) { f.floors.clear(); }},
	};
	for (const Case& c : cases)
	{
		// Each case damages its own copy of the good files and gets a fresh archive and loader, so
		// no case affects the next.
		LevelFiles damaged = good;
		c.damage(damaged);
		log_.clear();
		MapLoader loader(WriteArchive({damaged}));
		EXPECT_EQ(loader.LoadMap(5), nullptr) << c.what;
		EXPECT_TRUE(Logged("Map 5 not found")) << c.what;
	}
}

TEST_F(MapLoaderTest, GarbageOfTheRightSizeLoadsSafely)
{
	LevelFiles files = MakeFiles(LevelMap(), 6);
	uint32_t state = 12345;
	// A fixed-seed linear congruential generator fills every map byte before the lights with
	// repeatable noise, taking the top byte of each state.
	for (size_t i = 0; i < 0x27001; ++i)
	{
		state = state * 1664525u + 1013904223u;
		files.map[i] = uint8_t(state >> 24);
	}
	for (uint8_t& byte : files.floors)
		byte = 0xFF;
	// Control characters stand where tags expect names and numbers. Together with a NUL byte and a
	// long run of filler, this text must still load.
	const char resource[] = "#name\x01#sky\x02#newobjects\n\x03\x04 5\n#GFX\n\x00\n";
	files.resource = std::string(resource, sizeof(resource) - 1) + std::string(600, 'x');
	// Procedure 5 gets non-finite and out-of-range arguments. The text also has an unterminated
	// message quote and a link to the largest 16-bit values.
	files.process = "#proc 5\n#action\nmove nan inf 1e40 -1e40\nup -0.5 63.9 1\n#end\n#mess 3\nText 1 2 \"\n#links\nlink 65535 65535 65535\n#end\n";
	MapLoader loader(WriteArchive({files}));
	const MapDataConstPtr map = loader.LoadMap(6);
	ASSERT_NE(map, nullptr);
	// Whatever the noise held, every wall or item index in the cell table must point inside its
	// list.
	for (uint32_t i = 0; i < MapData::c_size * MapData::c_size; ++i)
	{
		const MapData::IndexElement element = map->map_index[i];
		if (element.GetKind() == MapData::IndexElement::StaticWall)
		{
			EXPECT_LT(element.GetIndex(), map->static_walls.size());
		}
		if (element.GetKind() == MapData::IndexElement::Item)
		{
			EXPECT_LT(element.GetIndex(), map->items.size());
		}
	}
	// Procedures are stored by number, so #proc 5 makes the list six long.
	ASSERT_EQ(map->procedures.size(), 6u);
	EXPECT_EQ(map->procedures[5].action_commands.size(), 2u);
	EXPECT_EQ(map->procedures[5].action_commands[0].args[0], 0.0f); // no number: not a float
}

} // namespace
} // namespace Varkhold
