/*
 * Loads a whole game resource set from an archive written to disk, and checks which records get
 * data and which are left empty. Small helpers build the files the archive holds: a one-triangle
 * model, a tiny sprite, a description naming chosen sprites, and thin sprites that decode to
 * square frames. LoadArchive adds the palette every load needs before writing the archive. The
 * sprite tests check the per-sprite and total pixel limits, and that records naming the same file
 * share one sprite. A description file that cannot be read ends the process.
 */
#include "resources/game_resources.h"
#include "resources/game_resources_sprites.h"
#include "resources/sprite_loader.h"
#include "resources/vfs.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

FileContent SmallModel()
{
	// The fourth vertex index 0xFFFF leaves the polygon with only three vertices.
	const Polygon triangle = {{0, 1, 2, 0xFFFF}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0, 0, 0};
	return Make3O({triangle}, {{{0, 0, 0}}, {{100, 0, 0}}, {{0, 100, 50}}}, 1, FileContent(64, 3));
}

FileContent SmallSprite()
{
	// The layout matches ThinSprite: a frame count of 1, then one frame with width 2, height 1 and
	// 1 for the third field, followed by its two pixel bytes.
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

// A description whose [BLOWS] and [BMP_OBJECTS] records name the given sprite files.
std::string SpritesDescription(const std::vector<std::string>& effects, const std::vector<std::string>& objects)
{
	// Each section gets a count line equal to the number of names given, and every record has
	// all-zero numbers.
	std::string text = "[3D_OBJECTS]\n0\n[MONSTERS]\n0\n[BLOWS]\n" + std::to_string(effects.size()) + "\n";
	for (const std::string& name : effects)
		text += "0 0 0 0 0 0 0 " + name + "\n";
	text += "[BMP_OBJECTS]\n" + std::to_string(objects.size()) + "\n";
	for (const std::string& name : objects)
		text += "0 0 0 0 0 0 " + name + "\n";
	return text + "[WEAPONS]\n0\n[ROCKETS]\n0\n\n[GIBS]\n#end\n[SOUNDS]\n[SOUNDS_END]\n";
}

// Frames one pixel wide whose hot spot makes each `side` x `side` once decoded.
FileContent ThinSprite(uint16_t side, uint16_t frames)
{
	Bytes out;
	out.U16(frames);
	for (uint16_t i = 0; i < frames; ++i)
		out.U16(1).U16(side).U16(side / 2).Fill(side, 7);
	return out.data;
}

GameResourcesConstPtr LoadArchive(std::vector<ArchiveFile> files)
{
	// The palette is appended last, so callers list only the files they test.
	files.push_back({"DRASK2.PAL", FileContent(768, 0)});
	WriteFile("DRK.BIN", MakeArchive(files));
	return LoadGameResources(std::make_shared<Vfs>("DRK.BIN", nullptr));
}

} // namespace

TEST(GameResourcesTest, LoadsEverythingTheDescriptionNames)
{
	FileContent palette(768, 0);
	// 63, the top of a 6-bit palette value, is expected to come out as 255.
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
	// NONE.3O is missing, so its record stays with zero frames. BOX.ANI has two frames, and the
	// weapon loads it twice, as stat and as shoot animation, giving 4 frames in 2 animations.
	ASSERT_EQ(resources->items_models.size(), 2u);
	EXPECT_EQ(resources->items_models[0].frames_count, 2u);
	EXPECT_EQ(resources->items_models[1].frames_count, 0u);
	EXPECT_TRUE(resources->monsters_models.empty());
	// Sprites are indexed in first-seen order: PUFF.SPR is 0 and the missing GONE.SPR is 1, an
	// entry with no frames.
	ASSERT_EQ(resources->sprites.size(), 2u);
	ASSERT_EQ(resources->effects_sprites, std::vector<uint32_t>{0});
	EXPECT_EQ(resources->sprites[0].frame_width, 2u);
	ASSERT_EQ(resources->bmp_objects_sprites, std::vector<uint32_t>{1});
	EXPECT_EQ(resources->sprites[1].frames_count, 0u);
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
	// Sound 0 is not named in this description, so it stays zeroed instead of taking the parser's
	// default volume of 128.
	EXPECT_EQ(resources->sounds[0].volume, 0);

	// Missing files are named; nothing else is reported.
	EXPECT_EQ(log.lines, (std::vector<std::string>{"Warning, can not load \"MODELS/NONE.3O\"", "Warning, can not load \"GONE.SPR\""}));
}

// A 15 KB archive whose one sprite would decode to 4096 x 4096 pixels for each
// of 512 records: refused once, with one line, and shared by all of them.
TEST(GameResourcesTest, AHugeSpriteNamedByEveryRecordIsRefusedOnce)
{
	// 256 records in each of [BLOWS] and [BMP_OBJECTS] give 512 records, all naming one file of 15
	// KB.
	const std::vector<std::string> names(256, "BIG.SPR");
	LogCapture log;
	const GameResourcesConstPtr resources = LoadArchive({
		{"DRASK.INF", TextFile(SpritesDescription(names, names))},
		{"BIG.SPR", ThinSprite(4096, 1)},
	});

	ASSERT_NE(resources, nullptr);
	ASSERT_EQ(resources->sprites.size(), 1u);
	EXPECT_EQ(resources->sprites[0].frames_count, 0u);
	EXPECT_TRUE(resources->sprites[0].data.empty());
	EXPECT_EQ(resources->effects_sprites, std::vector<uint32_t>(256, 0));
	EXPECT_EQ(resources->bmp_objects_sprites, std::vector<uint32_t>(256, 0));
	EXPECT_EQ(log.lines, std::vector<std::string>{"Warning, sprite \"BIG.SPR\" is too big, ignored"});
}

// Files at the per-sprite cap fill the total; the one past it is refused, and
// records naming a file again share its sprite without counting it twice.
TEST(GameResourcesTest, SpritesPastTheTotalMemoryAreRefused)
{
	// fitting counts the full-size sprites that fit in the total. frames is set so that each file
	// decodes to c_max_sprite_pixels when that cap is a multiple of one frame's area.
	const size_t fitting = c_max_sprites_total_pixels / c_max_sprite_pixels;
	const uint16_t frames = uint16_t(c_max_sprite_pixels / (size_t(c_max_sprite_frame_side) * c_max_sprite_frame_side));
	std::vector<std::string> names;
	std::vector<ArchiveFile> files;
	for (size_t i = 0; i <= fitting; ++i)
	{
		names.push_back("S" + std::to_string(i) + ".SPR");
		files.push_back({names.back(), ThinSprite(uint16_t(c_max_sprite_frame_side), frames)});
	}
	// The object records name sprite 0, the refused last sprite and sprite 0 again, so indices 0,
	// fitting and 0 come back.
	files.push_back({"DRASK.INF", TextFile(SpritesDescription(names, {names[0], names.back(), names[0]}))});
	LogCapture log;
	const GameResourcesConstPtr resources = LoadArchive(files);

	ASSERT_NE(resources, nullptr);
	ASSERT_EQ(resources->sprites.size(), fitting + 1);
	size_t total = 0;
	for (size_t i = 0; i < fitting; ++i)
	{
		EXPECT_EQ(resources->sprites[i].data.size(), c_max_sprite_pixels) << i;
		total += resources->sprites[i].data.size();
	}
	EXPECT_LE(total, c_max_sprites_total_pixels);
	EXPECT_TRUE(resources->sprites[fitting].data.empty());
	EXPECT_EQ(resources->bmp_objects_sprites, (std::vector<uint32_t>{0, uint32_t(fitting), 0}));
	EXPECT_EQ(log.lines, std::vector<std::string>{"Warning, sprites take too much memory, \"" + names.back() + "\" ignored"});
}

TEST(GameResourcesDeathTest, MissingDescriptionFileIsFatal)
{
	WriteFile("DRK.BIN", MakeArchive({{"DRASK2.PAL", FileContent(768, 1)}, {"DRASK.INF", {}}}));
	// The fatal box function is set inside the child process so that its text reaches stderr,
	// where EXPECT_EXIT matches it together with exit code 255.
	EXPECT_EXIT(
		{
			Log::SetFatalBoxFunction([](const std::string& text) { std::cerr << "box: " << text << std::endl; });
			LoadGameResources(std::make_shared<Vfs>("DRK.BIN", nullptr));
		},
		testing::ExitedWithCode(255), "box: Can not read DRASK.INF\n");
}

} // namespace Varkhold
