/*
 * Tests the parsers that read the game's text description into records, one section at a time:
 * models, monsters, effects, sprite objects, weapons, rockets, gibs and sounds. One shared
 * description text feeds most tests, and each loader picks out only its own section. Other tests
 * give small texts built for one rule each: how long names are cut, how sound numbers outside a
 * table are dropped, what a missing section or a huge record count does, and that every prefix of
 * the text parses without reading past its end.
 */
#include "resources/game_resources_loader.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

// Every field has its own value, so a swap of two fields shows.
constexpr std::string_view c_description = R"(; Description file
[3D_OBJECTS]
2 objects
; a comment line does not take a record
0.5 1 11 12 13 14 15 16 17 BARREL.3O BARREL.ANI
;
0.75 0 21 22 23 24 25 26 27 LAMP.3O
[MONSTERS]
2
PLAYER.CAR 128 64 3 4 5 6 7 8
; comment
BEAST.CAR 256 512 13 14 15 16 17 18
[BLOWS]
1
9 1 0 1 1 0 1 BLOOD.SPR
[BMP_OBJECTS]
1
0 1 1 41 42 43 TREE.SPR
[WEAPONS]
2
MODEL = GUN.3O
STAT : GUN_S.ANI
SHOOT=GUN_F.ANI
1 2 3 4 5 6 7 8
MOD = AXE.3O
BOGUS = X.ANI
SH   =   AXE_F.ANI
11 12 13 14 15 16 17 18
[ROCKETS]
2
; names, numbers
3d_MODEL = ROCKET.3O
ANIMATION = ROCKET.ANI
1 2 512 4 5 1 0 1 0 0 1 7
-----
3d_MODEL = ;none
ANIMATION = BULLET.ANI
2 3 768 5 6 0 1 0 1 1 0 0
-----
[GIBS]
7 = BONE.3O s=12
3 = SKULL.3O
9 =
#end
[SOUNDS]
0 = MENU.RAW
5 = SHOT.RAW v=64
6 = BOOM.RAW V=300
79 = LAST.WAV
80 = OUTSIDE.RAW
x = BAD.RAW
12 SHOT2.RAW
[SOUNDS_END]
)";

} // namespace

// Nine values precede the names: radius, shadow flag, then seven integers of which the first five
// land in params and the last two in closing_params in reverse order. A record without an
// animation name leaves that field empty.
TEST(GameResourcesLoaderTest, ModelsDescription)
{
	std::vector<ModelDescription> models;
	LoadModelsDescription(c_description, models);
	ASSERT_EQ(models.size(), 2u);
	EXPECT_STREQ(models[0].file_name, "BARREL.3O");
	EXPECT_STREQ(models[0].animation_file_name, "BARREL.ANI");
	EXPECT_FLOAT_EQ(models[0].radius, 0.5f);
	EXPECT_TRUE(models[0].cast_shadow);
	EXPECT_EQ(std::vector<int32_t>(models[0].params, models[0].params + 5), (std::vector<int32_t>{11, 12, 13, 14, 15}));
	// The 9th value comes first, the 8th second.
	EXPECT_EQ(models[0].closing_params[0], 17u);
	EXPECT_EQ(models[0].closing_params[1], 16u);
	EXPECT_STREQ(models[1].file_name, "LAMP.3O");
	EXPECT_STREQ(models[1].animation_file_name, "");
	EXPECT_FALSE(models[1].cast_shadow);
	EXPECT_EQ(models[1].params[2], 23);
}

// The two map sizes are divided by 256: 128 gives a radius of 0.5, 64 gives 0.25 and 512 gives
// 2.0. The six integers after them fill speed through extra_param1 in order.
TEST(GameResourcesLoaderTest, MonstersDescriptionSkipsComments)
{
	std::vector<MonsterDescription> monsters;
	LoadMonstersDescription(c_description, monsters);
	ASSERT_EQ(monsters.size(), 2u);
	const MonsterDescription& m = monsters[0];
	EXPECT_STREQ(m.model_file_name, "PLAYER.CAR");
	EXPECT_FLOAT_EQ(m.radius, 0.5f);
	EXPECT_FLOAT_EQ(m.attack_radius, 0.25f);
	EXPECT_EQ(m.speed, 3);
	EXPECT_EQ(m.rotation_speed, 4);
	EXPECT_EQ(m.life, 5);
	EXPECT_EQ(m.extra_param0, 6);
	EXPECT_EQ(m.remote_attack_rocket, 7);
	EXPECT_EQ(m.extra_param1, 8);
	EXPECT_STREQ(monsters[1].model_file_name, "BEAST.CAR");
	EXPECT_FLOAT_EQ(monsters[1].attack_radius, 2.0f);
	EXPECT_EQ(monsters[1].extra_param1, 18);
}

// The effect record is one integer and six flags before the sprite name. The object record is
// three flags and three integers before the name.
TEST(GameResourcesLoaderTest, SpriteEffectsAndBmpObjects)
{
	std::vector<SpriteEffectDescription> effects;
	LoadSpriteEffectsDescription(c_description, effects);
	ASSERT_EQ(effects.size(), 1u);
	const SpriteEffectDescription& e = effects[0];
	EXPECT_STREQ(e.sprite_file_name, "BLOOD.SPR");
	EXPECT_EQ(e.param, 9);
	const bool flags[6] = {e.half_size, e.second_flag, e.looped, e.gravity, e.bounce, e.fullbright};
	const bool expected_flags[6] = {true, false, true, true, false, true};
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(flags[i], expected_flags[i]) << i;

	std::vector<BmpObjectDescription> objects;
	LoadBmpObjectsDescription(c_description, objects);
	ASSERT_EQ(objects.size(), 1u);
	EXPECT_STREQ(objects[0].sprite_file_name, "TREE.SPR");
	EXPECT_FALSE(objects[0].first_flag);
	EXPECT_TRUE(objects[0].second_flag);
	EXPECT_TRUE(objects[0].half_size);
}

// Keywords are matched by prefix ("MOD", "SH") and by either '=' or ':' as separator. An unknown
// keyword such as BOGUS sets nothing, so the second weapon's animation stays empty. The eight
// numbers map to the fields in the order of the values array.
TEST(GameResourcesLoaderTest, WeaponsTakeAbbreviatedKeywords)
{
	std::vector<WeaponDescription> weapons;
	LoadWeaponsDescription(c_description, weapons);
	ASSERT_EQ(weapons.size(), 2u);
	const WeaponDescription& w = weapons[0];
	EXPECT_STREQ(w.model_file_name, "GUN.3O");
	EXPECT_STREQ(w.animation_file_name, "GUN_S.ANI");
	EXPECT_STREQ(w.shoot_animation_file_name, "GUN_F.ANI");
	const int32_t values[8] = {w.rocket_type, w.reload_time, w.extra_param, w.y_shift, w.ammo_per_item_unit, w.max_ammo, w.initial_ammo, w.shots_per_fire};
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(values[i], i + 1) << i;

	EXPECT_STREQ(weapons[1].model_file_name, "AXE.3O");
	EXPECT_STREQ(weapons[1].animation_file_name, "");
	EXPECT_STREQ(weapons[1].shoot_animation_file_name, "AXE_F.ANI");
	EXPECT_EQ(weapons[1].shots_per_fire, 18);
}

// The third number is divided by 256 (512 gives 2.0, 768 gives 3.0). It is followed by two
// integers, six flags and the trail effect.
TEST(GameResourcesLoaderTest, RocketsAndShots)
{
	std::vector<RocketDescription> rockets;
	LoadRocketsDescription(c_description, rockets);
	ASSERT_EQ(rockets.size(), 2u);
	const RocketDescription& r = rockets[0];
	EXPECT_STREQ(r.model_file_name, "ROCKET.3O");
	EXPECT_STREQ(r.animation_file_name, "ROCKET.ANI");
	EXPECT_EQ(r.impact_kind, 1);
	EXPECT_EQ(r.gravity, 2);
	EXPECT_FLOAT_EQ(r.float_param, 2.0f);
	EXPECT_EQ(r.int_params[0], 4);
	EXPECT_EQ(r.int_params[1], 5);
	const bool flags[6] = {r.velocity_along_direction, r.fullbright, r.light_source, r.fourth_flag, r.fifth_flag, r.fast};
	const bool expected_flags[6] = {true, false, true, false, false, true};
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(flags[i], expected_flags[i]) << i;
	EXPECT_EQ(r.trail_effect, 7);

	// A shot: the commented-out model stays empty, the animation is kept.
	EXPECT_STREQ(rockets[1].model_file_name, "");
	EXPECT_STREQ(rockets[1].animation_file_name, "BULLET.ANI");
	EXPECT_FLOAT_EQ(rockets[1].float_param, 3.0f);
	EXPECT_TRUE(rockets[1].fifth_flag);
}

// The number before '=' does not pick the slot: records are appended in line order. The "9 =" line
// with no name adds no record, and s= gives the sound number, which defaults to 0.
TEST(GameResourcesLoaderTest, GibsAreNumberedInLineOrder)
{
	std::vector<GibDescription> gibs;
	LoadGibsDescription(c_description, gibs);
	ASSERT_EQ(gibs.size(), 2u);
	EXPECT_STREQ(gibs[0].model_file_name, "BONE.3O");
	EXPECT_EQ(gibs[0].sfx_number, 12);
	EXPECT_STREQ(gibs[1].model_file_name, "SKULL.3O");
	EXPECT_EQ(gibs[1].sfx_number, 0);
}

// Only the text between [SOUNDS] and [SOUNDS_END] is parsed here. A named sound with no v= gets
// volume 128, and the key is accepted as 'V' too. Lines with a non-numeric index, without '=' or
// past the table are dropped.
TEST(GameResourcesLoaderTest, SoundLinesWithVolumesAndBounds)
{
	SoundDescription sounds[80] = {};
	const size_t begin = c_description.find("[SOUNDS]");
	ParseSoundsDescriptions(c_description.substr(begin, c_description.find("[SOUNDS_END]") - begin), 0, sounds);
	EXPECT_STREQ(sounds[0].file_name, "MENU.RAW");
	EXPECT_EQ(sounds[0].volume, 128);
	EXPECT_STREQ(sounds[5].file_name, "SHOT.RAW");
	EXPECT_EQ(sounds[5].volume, 64);
	EXPECT_EQ(sounds[6].volume, 44); // 300 modulo 256
	EXPECT_STREQ(sounds[79].file_name, "LAST.WAV");
	EXPECT_STREQ(sounds[12].file_name, "");

	// Level sounds are numbered from 80; numbers outside the table are ignored.
	SoundDescription level_sounds[32] = {};
	// With a base of 80, number n goes to slot n - 80: 80 is slot 0 and 111 is slot 31. Numbers
	// below the base, at or above base + 32, negative or too big to parse change nothing.
	ParseSoundsDescriptions("#newsounds\n79 = LOW.RAW\n80 = FIRST.RAW\n111 = LAST.RAW v=1\n112 = HIGH.RAW\n99999999999 = HUGE.RAW\n-5 = NEG.RAW\n", 80, level_sounds);
	EXPECT_STREQ(level_sounds[0].file_name, "FIRST.RAW");
	EXPECT_STREQ(level_sounds[31].file_name, "LAST.RAW");
	EXPECT_EQ(level_sounds[31].volume, 1);
	for (int i = 1; i < 31; ++i)
		EXPECT_STREQ(level_sounds[i].file_name, "") << i;
}

// The monster name keeps its first 19 characters, and the numbers after the long name are still
// read. A sound name keeps 63 characters.
TEST(GameResourcesLoaderTest, LongNamesAreCutToTheirFields)
{
	std::vector<MonsterDescription> monsters;
	LoadMonstersDescription("[MONSTERS]\n1\nABCDEFGHIJKLMNOPQRSTUVWXYZ.CAR 1 2 3 4 5 6 7 8\n", monsters);
	ASSERT_EQ(monsters.size(), 1u);
	EXPECT_STREQ(monsters[0].model_file_name, "ABCDEFGHIJKLMNOPQRS");
	EXPECT_EQ(monsters[0].speed, 3);

	SoundDescription sounds[1] = {};
	ParseSoundsDescriptions("[SOUNDS]\n0 = " + std::string(100, 'N') + "\n", 0, sounds);
	EXPECT_EQ(std::strlen(sounds[0].file_name), 63u);
}

// A missing section empties the output vector even if it held entries, and logs the warning shown.
// A count of 4000000000 is capped at 256 records. Records with no line behind them are left with
// empty names, and the cap adds the second warning counted.
TEST(GameResourcesLoaderTest, MissingSectionsAndHugeCounts)
{
	LogCapture log;
	std::vector<ModelDescription> models(3);
	LoadModelsDescription("[MONSTERS]\n1\nA.CAR\n", models);
	EXPECT_TRUE(models.empty());
	EXPECT_EQ(log.lines.back(), "Warning, section [3D_OBJECTS] not found in DRASK.INF");

	std::vector<MonsterDescription> monsters;
	LoadMonstersDescription("[MONSTERS]\n4000000000\nA.CAR 1\n", monsters);
	EXPECT_EQ(monsters.size(), 256u);
	EXPECT_STREQ(monsters[0].model_file_name, "A.CAR");
	EXPECT_STREQ(monsters[1].model_file_name, "");
	EXPECT_EQ(log.Warnings(), 2u);
}

// Each length from 0 up to the full text is cut and given to every loader in turn. The size check
// only ensures the model loader never yields more records than the full text names.
TEST(GameResourcesLoaderTest, EveryCutOfTheFileIsReadSafely)
{
	// Under the sanitizers: no prefix of the text may read out of bounds.
	for (size_t length = 0; length <= c_description.size(); ++length)
	{
		const std::string text(c_description.substr(0, length));
		std::vector<ModelDescription> models;
		std::vector<MonsterDescription> monsters;
		std::vector<SpriteEffectDescription> effects;
		std::vector<BmpObjectDescription> objects;
		std::vector<WeaponDescription> weapons;
		std::vector<RocketDescription> rockets;
		std::vector<GibDescription> gibs;
		SoundDescription sounds[80];
		LoadModelsDescription(text, models);
		LoadMonstersDescription(text, monsters);
		LoadSpriteEffectsDescription(text, effects);
		LoadBmpObjectsDescription(text, objects);
		LoadWeaponsDescription(text, weapons);
		LoadRocketsDescription(text, rockets);
		LoadGibsDescription(text, gibs);
		ParseSoundsDescriptions(text, 0, sounds);
		ASSERT_LE(models.size(), 2u);
	}
}

} // namespace Varkhold
