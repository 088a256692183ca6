/*
 * Runs the map mechanics against level 1 of the sample archive rather than hand-built data. The
 * archive is built once per suite, written to disk before each test and loaded through Vfs and
 * MapLoader, and the map then gets one god-mode player. Tests put that player on cells where a
 * door, a switch, teleports, items and the exit plate act, step time, and read texts, sounds,
 * walls and procedure states through the shared fixture's helpers.
 */
#include "mechanics_test_fixture.h"

#include "net/message_encoding.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"
#include "sample_data/sample_data.h"

#include <algorithm>
#include <cstdio>

namespace Varkhold
{
namespace
{

using namespace ServerTest;
using State = ProcedureMovementState;

// Level 1 of the sample archive: the door that needs the red key (procedure 1),
// the switch that raises the key's alcove (2), the exit plate (3), two
// teleports, items and a breakable crate.
class SampleLevelTest : public MechanicsTest
{
protected:
	// Built once and freed in TearDownTestSuite; each test only writes it out.
	static void SetUpTestSuite() { archive_ = new std::vector<uint8_t>(SampleData::BuildArchive()); }
	static void TearDownTestSuite()
	{
		delete archive_;
		archive_ = nullptr;
	}

	void SetUp() override
	{
		// Vfs opens the archive by file name, so it is written to the working directory before
		// each test; a failed open stops the test here.
		std::FILE* file = std::fopen("DRK.BIN", "wb");
		ASSERT_NE(nullptr, file);
		std::fwrite(archive_->data(), 1, archive_->size(), file);
		std::fclose(file);
		auto vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
		game_resources_ = LoadGameResources(vfs);
		level_ = MapLoader(vfs).LoadMap(1);
		ASSERT_NE(nullptr, level_);

		// The map-end callback only counts calls, which the exit-plate test reads.
		map_ = std::make_unique<Map>(c_difficulty_normal, GameMode::SinglePlayer, level_, game_resources_, now_, [this] { ++map_end_calls_; });
		player_ = std::make_shared<Player>(game_resources_, now_);
		player_id_ = map_->SpawnPlayer(player_);
		player_->SetGodMode(true); // the level's monsters do not end the test
		Step();
	}

	// Puts the player there, lets it touch what is there, and runs a step.
	void StandAt(float x, float y)
	{
		now_ += Time::FromSeconds(3); // past the 2-second guard of the last touch
		player_->SetPosition({x, y, 0.0f});
		Touch();
	}

	// Reads the current height of the dynamic wall in a cell through the 64-wide index; cell (13,
	// 5) is entry 13 + 5 × 64 = 333, which must hold a dynamic wall.
	float WallZ(uint32_t cell_x, uint32_t cell_y) const
	{
		const MapData::IndexElement element = level_->map_index[cell_x + cell_y * 64];
		EXPECT_EQ(IndexKind::DynamicWall, element.GetKind());
		return map_->GetDynamicWalls()[element.GetIndex()].z;
	}

	static std::vector<uint8_t>* archive_;
	GameResourcesConstPtr game_resources_;
	MapDataConstPtr level_;
};

std::vector<uint8_t>* SampleLevelTest::archive_ = nullptr;

TEST_F(SampleLevelTest, DoorOpensOnlyWithTheRedKey)
{
	StandAt(12.7f, 6.0f);
	EXPECT_EQ((std::vector<uint16_t>{1}), TakeTexts()) << "the lock message";
	StepSeconds(1.5f);
	EXPECT_EQ(State::Idle, StateOf(1));
	EXPECT_EQ(0.0f, WallZ(13, 5));

	StandAt(12.7f, 6.0f);
	EXPECT_EQ((std::vector<uint16_t>{1}), TakeTexts()) << "again at each try";

	player_->GiveRedKey();
	// Updates from the locked tries are dropped, so the sound check below sees only what the
	// opening sent.
	ForgetUpdates();
	StandAt(12.7f, 6.0f);
	EXPECT_EQ((std::vector<uint16_t>{2}), TakeTexts()) << "the door opens";
	StepSeconds(1.2f);
	EXPECT_EQ(State::BackWait, StateOf(1));
	for (const auto& [x, y] : {std::pair{13u, 5u}, {13u, 6u}, {14u, 5u}, {14u, 6u}})
		EXPECT_FLOAT_EQ(2.0f, WallZ(x, y));
	const std::vector<uint8_t> sounds = MapSounds();
	EXPECT_NE(sounds.end(), std::find(sounds.begin(), sounds.end(), 80)) << "the door's sound";

	// Steps through the back wait and the return movement, after which the wall is back at 0.
	StepSeconds(4.0f + 1.2f);
	EXPECT_EQ(State::Idle, StateOf(1));
	EXPECT_FLOAT_EQ(0.0f, WallZ(13, 5)) << "closed after its back wait";
}

TEST_F(SampleLevelTest, SwitchRaisesTheAlcoveAndLightsItThenTheKeyIsTaken)
{
	StandAt(3.5f, 18.95f);
	EXPECT_EQ((std::vector<uint16_t>{3}), TakeTexts());
	StepSeconds(2.2f);
	EXPECT_EQ(State::BackWait, StateOf(2));
	EXPECT_FLOAT_EQ(2.0f, WallZ(5, 22));
	EXPECT_FLOAT_EQ(2.0f, WallZ(6, 22));
	const std::vector<Messages::LightSourceBirth> lights = Updates<Messages::LightSourceBirth>();
	ASSERT_EQ(1u, lights.size());
	// The light's id is command 2 of procedure 2, as command index + 256 × procedure: 2 + 512 =
	// 514.
	EXPECT_EQ(2 + 256 * 2, int(lights[0].light_source_id));
	const std::vector<uint8_t> sounds = MapSounds();
	EXPECT_NE(sounds.end(), std::find(sounds.begin(), sounds.end(), 81)) << "the switch";

	ForgetUpdates();
	StandAt(5.5f, 23.3f);
	EXPECT_TRUE(player_->HasRedKey());
	EXPECT_EQ((std::vector<uint8_t>{63}), LinkedSounds());
}

TEST_F(SampleLevelTest, TeleportsCarryThePlayerBetweenRooms)
{
	// Each teleport acts on the next plain Step, without the StandAt touch, and the destination is
	// compared exactly.
	player_->SetPosition({3.5f, 8.5f, 0.0f});
	Step();
	EXPECT_EQ(Vec2(5.5f, 16.5f), player_->Position().xy());
	player_->SetPosition({9.5f, 15.5f, 0.0f});
	Step();
	EXPECT_EQ(Vec2(4.5f, 4.5f), player_->Position().xy());
}

TEST_F(SampleLevelTest, ExitPlateEndsTheLevel)
{
	StandAt(28.5f, 6.5f);
	EXPECT_EQ((std::vector<uint16_t>{4}), TakeTexts());
	// The map end is not called within the first second after the plate, and has been by the
	// second.
	StepSeconds(1.0f);
	EXPECT_EQ(0, map_end_calls_);
	StepSeconds(1.0f);
	EXPECT_GE(map_end_calls_, 1);
}

TEST_F(SampleLevelTest, PistolIsPickedUpAndTheCrateBreaks)
{
	ForgetUpdates();
	StandAt(4.5f, 6.5f);
	EXPECT_TRUE(player_->HasWeapon(1));
	EXPECT_EQ((std::vector<uint8_t>{52, 62}), LinkedSounds());

	// The crate is found by its exact position in the level data; the same index is then used in
	// the map's static model list.
	uint32_t crate = 0;
	while (crate < level_->static_models.size() && !(level_->static_models[crate].x == 8.5f && level_->static_models[crate].y == 8.5f))
		++crate;
	ASSERT_LT(crate, level_->static_models.size());
	const uint8_t whole = map_->GetStaticModels()[crate].model_id;
	ForgetUpdates();
	// A blast of radius 1 and 100 damage at the crate turns it into the next model id.
	map_->Blast({8.5f, 8.5f, 0.5f}, 1.0f, 100, player_id_, now_);
	TakeUpdates();
	EXPECT_EQ(whole + 1, map_->GetStaticModels()[crate].model_id) << "the broken crate";
	EXPECT_EQ((std::vector<uint8_t>{82}), MapSounds());
}

} // namespace
} // namespace Varkhold
