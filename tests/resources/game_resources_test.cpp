#include "resources/game_resources.h"
#include "resources/vfs.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

#include <iostream>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

FileContent SmallModel()
{
	const Polygon triangle = {{0, 1, 2, 0xFFFF}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0, 0, 0};
	return Make3O({triangle}, {{{0, 0, 0}}, {{100, 0, 0}}, {{0, 100, 50}}}, 1, FileContent(64, 3));
}

FileContent SmallSprite()
{
	return Bytes().U16(1).U16(2).U16(1).U16(1).U8(5).U8(6).data;
}

constexpr std::string_view c_description = R"([3D_OBJECTS]
2
0.5 1 1 2 3 4 5 6 7 BOX.3O BOX.ANI
0.5 1 1 2 3 4 5 6 7 NONE.3O
[MONSTERS]
0
[BLOWS]
1
0 1 0 0 0 0 0 PUFF.SPR
[BMP_OBJECTS]
1
0 0 0 0 0 0 GONE.SPR
[WEAPONS]
1
MODEL = BOX.3O
STAT = BOX.ANI
SHOOT = BOX.ANI
0 1 2 3 4 5 6 7
[ROCKETS]
2

3d_MODEL = ;none
ANIMATION = BOX.ANI
1 0 0 0 0 0 0 0 0 0 0 0
-
3d_MODEL = BOX.3O
ANIMATION = BOX.ANI
1 0 0 0 0 0 0 0 0 0 0 0
-
[GIBS]
1 = BOX.3O
2 =
#end
[SOUNDS]
3 = SHOT.RAW v=7
[SOUNDS_END]
)";

} // namespace

TEST(GameResourcesTest, LoadsEverythingTheDescriptionNames)
{
	FileContent palette(768, 0);
	palette[3] = 63;
	WriteFile("DRK.BIN", MakeArchive({
		{"DRASK2.PAL", palette},
		{"DRASK.INF", TextFile(c_description)},
		{"BOX.3O", SmallModel()},
		{"BOX.ANI", MakeAni(3, {{{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, {{{0, 0, 0}}, {{2, 0, 0}}, {{0, 2, 0}}}})},
		{"PUFF.SPR", SmallSprite()},
	}));
	LogCapture log;
	const auto vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
	const GameResourcesConstPtr resources = LoadGameResources(vfs);

	ASSERT_NE(resources, nullptr);
	EXPECT_EQ(resources->vfs, vfs);
	EXPECT_EQ(resources->palette[3], 255);
	ASSERT_EQ(resources->items_models.size(), 2u);
	EXPECT_EQ(resources->items_models[0].frames_count, 2u);
	EXPECT_EQ(resources->items_models[1].frames_count, 0u);
	EXPECT_TRUE(resources->monsters_models.empty());
	ASSERT_EQ(resources->effects_sprites.size(), 1u);
	EXPECT_EQ(resources->effects_sprites[0].frame_width, 2u);
	ASSERT_EQ(resources->bmp_objects_sprites.size(), 1u);
	EXPECT_EQ(resources->bmp_objects_sprites[0].frames_count, 0u);
	ASSERT_EQ(resources->weapons_models.size(), 1u);
	EXPECT_EQ(resources->weapons_models[0].frames_count, 4u);
	EXPECT_EQ(resources->weapons_models[0].animations.size(), 2u);
	ASSERT_EQ(resources->rockets_models.size(), 2u);
	EXPECT_EQ(resources->rockets_models[0].frames_count, 0u); // a shot without a body
	EXPECT_EQ(resources->rockets_models[1].frames_count, 2u);
	ASSERT_EQ(resources->gibs_models.size(), 1u);
	EXPECT_EQ(resources->gibs_models[0].frames_count, 1u); // gibs have no animation file
	EXPECT_STREQ(resources->sounds[3].file_name, "SHOT.RAW");
	EXPECT_EQ(resources->sounds[3].volume, 7);
	EXPECT_EQ(resources->sounds[0].volume, 0);

	// Missing files are named; nothing else is reported.
	EXPECT_EQ(log.lines, (std::vector<std::string>{"Warning, can not load \"MODELS/NONE.3O\"", "Warning, can not load \"GONE.SPR\""}));
}

TEST(GameResourcesDeathTest, MissingDescriptionFileIsFatal)
{
	WriteFile("DRK.BIN", MakeArchive({{"DRASK2.PAL", FileContent(768, 1)}, {"DRASK.INF", {}}}));
	EXPECT_EXIT(
		{
			Log::SetFatalBoxFunction([](const std::string& text) { std::cerr << "box: " << text << std::endl; });
			LoadGameResources(std::make_shared<Vfs>("DRK.BIN", nullptr));
		},
		testing::ExitedWithCode(255), "box: Can not read DRASK.INF\n");
}

} // namespace Varkhold
