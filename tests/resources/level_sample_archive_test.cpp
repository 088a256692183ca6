// The project's sample game data, read back by the engine's own loaders.

#include "resources/game_resources.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"

#include "sample_data/sample_data.h"

#include "common/binary_reader.h"
#include "common/log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace Varkhold
{
namespace
{

// Gives problems_ its empty starting value.
std::vector<std::string> CaptureProblems()
{
	return {};
}

class LevelSampleArchiveTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// The sample archive is written to the working directory before anything opens it. The
		// listener is set before the Vfs is built, so messages logged while opening the archive
		// are kept too.
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		Log::SetLogListener([this](std::string line) {
			// Only lines beginning with Warning, Error or Unknown count as problems; all other log
			// output is dropped.
			if (line.starts_with("Warning") || line.starts_with("Error") || line.starts_with("Unknown"))
				problems_.push_back(line);
		});
		vfs_ = std::make_shared<Vfs>("DRK.BIN", nullptr);
	}

	std::shared_ptr<Vfs> vfs_;
	std::vector<std::string> problems_ = CaptureProblems();
};

TEST_F(LevelSampleArchiveTest, LoadsTheGameResourcesAndEveryLevelWithoutWarnings)
{
	const GameResourcesConstPtr resources = LoadGameResources(vfs_);
	ASSERT_NE(resources, nullptr);
	// The sample data holds 32 item models, 4 monster models and 8 weapon models, and every weapon
	// model must have exactly two animations.
	EXPECT_EQ(resources->items_models.size(), 32u);
	EXPECT_EQ(resources->monsters_models.size(), 4u);
	EXPECT_EQ(resources->weapons_models.size(), 8u);
	EXPECT_GE(resources->effects_sprites.size(), 13u);
	for (const Model& model : resources->monsters_models)
		EXPECT_GT(model.frames_count, 0u);
	for (const Model& model : resources->weapons_models)
		EXPECT_EQ(model.animations.size(), 2u);

	MapLoader loader(vfs_);
	// One loader reads levels 1, 2 and 99 in turn. Each must report its own number, a non-empty
	// name and SKY1.CEL as its sky, and must have one loaded model per description.
	for (uint32_t number : {1u, 2u, 99u})
	{
		const MapDataConstPtr map = loader.LoadMap(number);
		ASSERT_NE(map, nullptr) << number;
		EXPECT_EQ(map->number, number);
		EXPECT_NE(map->map_name[0], '\0');
		EXPECT_STREQ(map->sky_texture_name, "SKY1.CEL");
		ASSERT_EQ(map->models.size(), map->models_description.size());
		for (const Model& model : map->models)
			EXPECT_GT(model.frames_count, 0u);
		EXPECT_FALSE(map->static_walls.empty());
		// Every placement refers to a kind that exists.
		for (const MapData::Item& item : map->items)
			EXPECT_LT(item.item_id, resources->items_description.size());
		for (const MapData::StaticModel& model : map->static_models)
			EXPECT_LT(model.model_id, map->models_description.size());
		for (const MapData::Monster& monster : map->monsters)
			EXPECT_LT(monster.monster_id, resources->monsters_description.size());
		// Texture number 0 must not appear on any static wall of these levels.
		for (const MapData::Wall& wall : map->static_walls)
			EXPECT_NE(wall.texture_id, 0u);
	}
	// Google Test streams the message only when the expectation fails, so front() is reached only
	// when the list is non-empty.
	EXPECT_TRUE(problems_.empty()) << problems_.front();
}

TEST_F(LevelSampleArchiveTest, LevelOneHasItsMechanisms)
{
	MapLoader loader(vfs_);
	const MapDataConstPtr map = loader.LoadMap(1);
	ASSERT_NE(map, nullptr);
	EXPECT_STREQ(map->map_name, "The Hollow Gate");
	EXPECT_STREQ(map->walls_textures[90].file_path, "LEVEL01/GFX/DOOR.CEL");
	EXPECT_TRUE(map->walls_textures[4].flags[1]); // the see-through grate

	// The door: four moving walls in the cells its procedure moves.
	EXPECT_EQ(map->dynamic_walls.size(), 6u);
	// Cells are indexed as x + 64 y, so this is the cell at x 13, y 5.
	EXPECT_EQ(map->map_index[13 + 64 * 5].GetKind(), MapData::IndexElement::DynamicWall);
	ASSERT_GE(map->procedures.size(), 4u);
	const MapData::Procedure& door = map->procedures[1];
	EXPECT_TRUE(door.red_key);
	EXPECT_EQ(door.lock_message, 1u);
	EXPECT_EQ(door.action_commands.size(), 4u);
	EXPECT_GT(map->procedures[3].end_delay, 0.0f);

	// The key, the switch and the breakable crate.
	int keys = 0, breakable = 0;
	for (const MapData::StaticModel& model : map->static_models)
	{
		const MapData::ModelDescription& description = map->models_description[model.model_id];
		// A model counts as a key when params[2] of its description is 141, the value the parsing
		// test gives its key row. It counts as breakable when params[3] is non-zero.
		keys += description.params[2] == 141;
		breakable += description.params[3] != 0;
	}
	EXPECT_EQ(keys, 1);
	EXPECT_EQ(breakable, 1);
	ASSERT_EQ(map->procedures[2].link_switch_pos.size(), 1u);
	EXPECT_EQ(map->map_index[3 + 64 * 18].GetKind(), MapData::IndexElement::StaticModel);

	EXPECT_EQ(map->messages.size(), 5u);
	EXPECT_EQ(map->messages[1].texts[0].data, "Find the red key to open this door.");
	EXPECT_EQ(map->teleports.size(), 2u);
	EXPECT_EQ(map->links.size(), 6u);
	EXPECT_FALSE(map->lights.empty());
	EXPECT_EQ(map->ceiling_textures[5 + 64 * 5], 63u); // open sky
	EXPECT_STREQ(map->map_sounds[0].file_name, "DOOROPEN.RAW");
	int starts = 0;
	for (const MapData::Monster& monster : map->monsters)
		starts += monster.monster_id == 0;
	EXPECT_EQ(starts, 3);
}

// One archive directory record as ReadDirectory reads it: the stored name, the file's byte size
// and its byte offset.
struct Entry
{
	std::string name;
	uint32_t size, offset;
};

std::vector<Entry> ReadDirectory(const std::vector<uint8_t>& archive)
{
	// The directory is a 4-byte header, which is skipped, and a 16-bit entry count. Then, per
	// entry, come a length byte, a 12-byte name field, the size and the offset. The name is cut to
	// the length byte but never past 12 characters, and the loop stops as soon as the reader
	// reports a failure.
	BinaryReader reader(archive);
	reader.Skip(4);
	const uint16_t count = reader.U16();
	std::vector<Entry> entries;
	for (uint16_t i = 0; i < count && reader.Ok(); ++i)
	{
		const uint8_t length = reader.U8();
		char name[12];
		reader.Bytes(name, 12);
		// Braced initialisers are evaluated left to right, so the first U32 read becomes the size
		// and the second becomes the offset.
		Entry entry{std::string(name, std::min<size_t>(length, 12)), reader.U32(), reader.U32()};
		entries.push_back(entry);
	}
	EXPECT_TRUE(reader.Ok());
	return entries;
}

TEST(LevelSampleArchiveWriter, IsDeterministicSmallAndHasEveryNamedFile)
{
	const std::vector<uint8_t> archive = SampleData::BuildArchive();
	// Two separate builds must give byte-identical archives.
	EXPECT_EQ(archive, SampleData::BuildArchive());
	EXPECT_LT(archive.size(), 4u * 1024 * 1024);

	std::set<std::string> names;
	for (const Entry& entry : ReadDirectory(archive))
	{
		EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
		// The sum is taken in 64 bits, so a large offset plus size cannot wrap around and pass the
		// bound check.
		EXPECT_LE(uint64_t(entry.offset) + entry.size, archive.size()) << entry.name;
		EXPECT_GT(entry.size, 0u) << entry.name;
	}
	// Pictures the host, menus, console, HUD and cutscene read by name.
	for (const char* name : {"FONT256.CEL", "BFONT2.CEL", "STATUS2.CEL", "WICONS.CEL", "CONSOLE.CEL", "BRIFBAR.CEL", "GROUND.CEL",
			 "M_TILE1.CEL", "LOADING.CEL", "M_PAUSE.CEL", "PTORS.CEL", "M_MAIN.CEL", "M_NEW.CEL", "M_NETWRK.CEL", "SCRIPT.01"})
		EXPECT_TRUE(names.count(name)) << name;
	const std::vector<std::string> errors = SampleData::FindWriterErrors();
	EXPECT_TRUE(errors.empty()) << errors.front();
	// Writing into a directory that does not exist must report failure.
	EXPECT_FALSE(SampleData::WriteArchive("no/such/dir/DRK.BIN"));
}

} // namespace
} // namespace Varkhold
