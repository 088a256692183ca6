/*
 * Feeds hand-written resource text to the MapLoader static parsers and to the free sound loaders,
 * then checks the MapData fields each one fills. Each case builds a fresh MapData. Where a field
 * is preset before loading, the test shows that the loader clears it. A log listener collects the
 * warnings so the tests can count them.
 */
#include "resources/map_loader.h"

#include "common/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Varkhold
{
namespace
{

TEST(LevelResource, NameAndSky)
{
	struct Case
	{
		const char* text;
		const char* name;
		const char* sky;
	};
	// The cases show several rules. The keyword matches in any case, and the separator may be '=',
	// ':' or whitespace. A name runs to the end of the line, keeping inner spaces and a trailing
	// quote, while the sky name stops at the first space. A bare "#name" leaves both fields empty.
	const Case cases[] = {
		{"#name =Gate\r\n#sky = SKY1.CEL\r\n", "Gate", "SKY1.CEL"},
		{"#NAME: Two words\n#SKY=NIGHT.CEL rest\n", " Two words", "NIGHT.CEL"},
		{"#name\t\t\"Quoted\"\n#sky :\tSKY2.CEL\n", "Quoted\"", "SKY2.CEL"},
		{"#name", "", ""},
	};
	for (const Case& c : cases)
	{
		auto map = std::make_unique<MapData>();
		MapLoader::LoadMapName(c.text, *map);
		MapLoader::LoadSkyTextureName(c.text, *map);
		EXPECT_STREQ(map->map_name, c.name) << c.text;
		EXPECT_STREQ(map->sky_texture_name, c.sky) << c.text;
	}
	// Names are cut to fit their 64-character fields.
	auto map = std::make_unique<MapData>();
	// 100 characters go in and 63 come out, leaving the last byte of the field for the terminator.
	MapLoader::LoadMapName("#name =" + std::string(100, 'n'), *map);
	EXPECT_EQ(std::string(map->map_name), std::string(63, 'n'));
}

TEST(LevelResource, MissingNameAndSkyAreWarnedAndLeftEmpty)
{
	std::vector<std::string> lines;
	// Each logged line is appended here, so the two missing tags must give exactly two lines.
	Log::SetLogListener([&](std::string line) { lines.push_back(line); });
	auto map = std::make_unique<MapData>();
	MapLoader::LoadMapName("#newobjects\n#end\n", *map);
	MapLoader::LoadSkyTextureName("", *map);
	EXPECT_STREQ(map->map_name, "");
	EXPECT_STREQ(map->sky_texture_name, "");
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_TRUE(lines[0].starts_with("Warning, "));
}

TEST(LevelResource, ModelDescriptions)
{
	auto map = std::make_unique<MapData>();
	// Text after the #NewObjects tag on its own line, and every line after #End, are skipped, so
	// two descriptions result. In the first row, 64 becomes a radius of 0.25 and 1 sets
	// cast_shadow. The next five numbers fill params in order, followed by the ambient and event
	// sound numbers, the file name, and the animation name with its '%' kept.
	MapLoader::LoadModelsDescription(
		"#NewObjects ignored\r\n"
		"64 1 2 32 -1 3 30 4 82 CRATE.3O %CRATE.ANI\r\n"
		"128 0 0 0 141 0 0 0 0 A_VERY_LONG_MODEL_NAME.3O\r\n"
		"#End\r\n"
		"1 1 1 1 1 1 1 1 1 AFTER.3O\r\n",
		*map);
	ASSERT_EQ(map->models_description.size(), 2u);
	const MapData::ModelDescription& crate = map->models_description[0];
	EXPECT_EQ(crate.radius, 0.25f);
	EXPECT_TRUE(crate.cast_shadow);
	EXPECT_EQ(crate.params[0], 2);
	EXPECT_EQ(crate.params[1], 32);
	EXPECT_EQ(crate.params[2], -1);
	EXPECT_EQ(crate.params[3], 3);
	EXPECT_EQ(crate.params[4], 30);
	EXPECT_EQ(crate.ambient_sfx_number, 4u);
	EXPECT_EQ(crate.event_sfx_number, 82u);
	EXPECT_STREQ(crate.file_name, "CRATE.3O");
	EXPECT_STREQ(crate.animation_file_name, "%CRATE.ANI");
	const MapData::ModelDescription& key = map->models_description[1];
	EXPECT_FALSE(key.cast_shadow);
	EXPECT_EQ(key.params[2], 141);
	// The long file name is cut to its first 15 characters.
	EXPECT_STREQ(key.file_name, "A_VERY_LONG_MOD");
	EXPECT_STREQ(key.animation_file_name, "");
}

TEST(LevelResource, ObjectKindsBeyondAByteAreIgnored)
{
	std::string text = "#newobjects\n";
	for (int i = 0; i < 300; ++i)
		text += "64 1 0 0 0 0 0 0 0 M.3O\n";
	auto map = std::make_unique<MapData>();
	MapLoader::LoadModelsDescription(text + "#end\n", *map);
	// Of 300 identical rows, only the first 256 are kept.
	EXPECT_EQ(map->models_description.size(), 256u);
}

TEST(LevelResource, WallTextures)
{
	std::vector<std::string> lines;
	Log::SetLogListener([&](std::string line) { lines.push_back(line); });
	auto map = std::make_unique<MapData>();
	map->walls_textures[7].flags[0] = true; // emptied first
	// Paths get the given directory prefixed. Each of the three flag characters sets its flag
	// unless it is '.', and a missing character leaves its flag false. An entry with no flags
	// still gets its path, an empty entry keeps an empty path, and entries after #END are ignored.
	MapLoader::LoadWallsTextures(
		"#gfx walls\n"
		"1 = STONE.CEL ...\n"
		"2 = GRATE.CEL .a.\n"
		"3 = BARE.CEL\n"
		"4 =\n"
		"127 = LAST.CEL ###\n"
		"128 = FAR.CEL ...\n"
		"5 = SHORT.CEL x\n"
		"#END\n"
		"6 = AFTER.CEL ...\n",
		"LEVEL01/GFX/", *map);
	EXPECT_STREQ(map->walls_textures[1].file_path, "LEVEL01/GFX/STONE.CEL");
	EXPECT_FALSE(map->walls_textures[1].flags[0] || map->walls_textures[1].flags[1] || map->walls_textures[1].flags[2]);
	EXPECT_TRUE(!map->walls_textures[2].flags[0] && map->walls_textures[2].flags[1] && !map->walls_textures[2].flags[2]);
	EXPECT_STREQ(map->walls_textures[3].file_path, "LEVEL01/GFX/BARE.CEL");
	EXPECT_STREQ(map->walls_textures[4].file_path, "");
	EXPECT_TRUE(map->walls_textures[127].flags[2]);
	EXPECT_TRUE(map->walls_textures[5].flags[0] && !map->walls_textures[5].flags[1]);
	EXPECT_STREQ(map->walls_textures[6].file_path, "");
	EXPECT_FALSE(map->walls_textures[7].flags[0]);
	ASSERT_EQ(lines.size(), 1u); // texture 128 is out of range
	EXPECT_TRUE(lines[0].starts_with("Warning, "));
}

TEST(LevelResource, Sounds)
{
	auto map = std::make_unique<MapData>();
	map->map_sounds[5].volume = 9; // emptied first
	const char* text =
		"#ambients\n1 = HUM.RAW v=60\n#end\n"
		"#newsounds\n80 = DOOR.RAW\n81 = SWITCH.RAW V=300\n112 = FAR.RAW\n#end\n"
		"#NEWSOUNDS\n82 = UPPER.RAW\n#end\n";
	// DOOR.RAW, with no volume, gets 128, and V=300 is stored as 44, which is 300 modulo 256.
	// Sound 80 lands in slot 0. Slot 2 stays empty, so UPPER.RAW from the second #NEWSOUNDS block
	// is not stored.
	LoadMapSounds(text, *map);
	LoadMapAmbientSounds(text, *map);
	EXPECT_STREQ(map->map_sounds[0].file_name, "DOOR.RAW");
	EXPECT_EQ(map->map_sounds[0].volume, 128u);
	EXPECT_EQ(map->map_sounds[1].volume, 44u);
	EXPECT_STREQ(map->map_sounds[2].file_name, "");
	EXPECT_EQ(map->map_sounds[5].volume, 0u);
	EXPECT_STREQ(map->ambient_sounds[1].file_name, "HUM.RAW");
	EXPECT_EQ(map->ambient_sounds[1].volume, 60u);
}

} // namespace
} // namespace Varkhold
