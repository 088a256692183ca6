/*
 * Writes the sample archive from SampleData to DRK.BIN and checks that the real loaders read it.
 * LoadGameResources must fill every resource list, and the interface pictures and backgrounds must
 * decode. Both tests expect the log to stay completely empty, so any warning or error caused by
 * the sample data fails them.
 */
#include "resources/game_resources.h"
#include "resources/picture.h"
#include "resources/picture_backgrounds.h"
#include "resources/vfs.h"
#include "resources_fixtures.h"
#include "sample_data/sample_data.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace TestFixtures;

TEST(SampleArchiveTest, GameResourcesLoadWithoutWarnings)
{
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	// Created after the archive is written, so only lines from opening and loading it are
	// captured.
	LogCapture log;
	const auto vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
	const GameResourcesConstPtr resources = LoadGameResources(vfs);
	EXPECT_EQ(log.lines, std::vector<std::string>{});

	EXPECT_FALSE(resources->items_models.empty());
	EXPECT_FALSE(resources->monsters_models.empty());
	EXPECT_FALSE(resources->effects_sprites.empty());
	EXPECT_FALSE(resources->bmp_objects_sprites.empty());
	EXPECT_FALSE(resources->weapons_models.empty());
	EXPECT_FALSE(resources->rockets_models.empty());
	EXPECT_FALSE(resources->gibs_models.empty());
	for (const Model& model : resources->monsters_models)
		EXPECT_NE(model.frames_count, 0u);
	// Each weapon model is expected to carry two animations.
	for (const Model& model : resources->weapons_models)
		EXPECT_EQ(model.animations.size(), 2u);

	size_t named_sounds = 0;
	// Counts sounds whose file name is not empty, judged by its first character.
	for (const SoundDescription& sound : resources->sounds)
		named_sounds += sound.file_name[0] != '\0' ? 1 : 0;
	EXPECT_GT(named_sounds, 0u);
}

TEST(SampleArchiveTest, InterfacePicturesDecode)
{
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	const Vfs vfs("DRK.BIN", nullptr);
	LogCapture log;
	// The list includes a name with a directory part.
	for (const char* name : {"CONSOLE.CEL", "BRIFBAR.CEL", "GROUND.CEL", "FONT256.CEL", "M_TILE1.CEL", "M_PAUSE.CEL",
			 "M_MAIN.CEL", "M_NEW.CEL", "M_NETWRK.CEL", "PTORS.CEL", "COMMON/LOADING.CEL", "WICONS.CEL", "BFONT2.CEL", "STATUS2.CEL"})
	{
		CelPicture picture;
		EXPECT_TRUE(LoadCel(vfs, name, picture)) << name;
	}
	std::vector<uint8_t> console;
	// The backgrounds are built only to check that they add no log lines; the briefbar must also
	// have some height.
	CreateConsoleBackground({640, 240}, vfs, console);
	std::vector<uint8_t> briefbar;
	PictureSize briefbar_size;
	CreateBriefbarBackground({640, 480}, vfs, briefbar, briefbar_size);
	EXPECT_GT(briefbar_size.height, 0u);
	EXPECT_EQ(log.lines, std::vector<std::string>{});
}

} // namespace Varkhold
