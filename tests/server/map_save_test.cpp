#include "server/map.h"

#include "common/log.h"
#include "common/math_utils.h"
#include "common/commands_processor.h"
#include "common/save_file.h"
#include "common/save_stream.h"
#include "common/settings.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"
#include "sample_data/sample_data.h"
#include "server/server.h"
#include "net/message_encoding.h"
#include "net/message_sender.h"
#include "server/monster.h"
#include "test_map_data.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

struct RecordingConnection final : IConnection
{
	std::vector<uint8_t> reliable, unreliable;
	void SendReliablePacket(const uint8_t* data, unsigned size) override { reliable.insert(reliable.end(), data, data + size); }
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override { unreliable.insert(unreliable.end(), data, data + size); }
	unsigned ReadRealiableData(uint8_t*, unsigned) override { return 0; }
	unsigned ReadUnrealiableData(uint8_t*, unsigned) override { return 0; }
	void Disconnect() override {}
	bool IsDisconnected() const override { return false; }
	std::string TextAddress() const override { return "recording"; }
};

class MapSaveTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
		// One dynamic wall, one monster looking west at the player five cells away.
		AddDynamicWall(*map_data_, 20.0f, 20.0f, 21.0f, 20.0f, c_texture_solid);
		AddMonster(*map_data_, 10.5f, 5.5f, 1);
		map_data_->monsters.back().angle = c_pi;
		AddSpawn(*map_data_, 5.5f, 5.5f, 0);
		resources_->monsters_description[1].extra_param0 = 10; // melee damage
	}

	void TearDown() override { Log::SetLogListener({}); }

	std::unique_ptr<Map> Build()
	{
		auto map = std::make_unique<Map>(c_difficulty_normal, GameMode::SinglePlayer, map_data_, resources_, now_, Map::MapEndCallback());
		map->SpawnPlayer(std::make_shared<Player>(resources_, now_));
		return map;
	}

	static SaveLoadBuffer Save(const Map& map, Time base)
	{
		SaveLoadBuffer buffer;
		SaveStream stream(buffer, base);
		map.Save(stream);
		return buffer;
	}

	std::unique_ptr<Map> Load(const SaveLoadBuffer& buffer, Time base)
	{
		LoadStream stream(buffer, 0, base);
		return std::make_unique<Map>(c_difficulty_normal, GameMode::SinglePlayer, map_data_, resources_, stream, Map::MapEndCallback());
	}

	static void Step(Map& map, Time& now, int count)
	{
		const Time step = Time::FromInternalRepresentation(250);
		for (int i = 0; i < count; ++i)
		{
			now += step;
			map.Tick(now, step);
		}
	}

	static const Monster& FirstMonster(const Map& map)
	{
		return dynamic_cast<const Monster&>(*map.GetMonsters().begin()->second);
	}

	std::shared_ptr<MapData> map_data_ = MakeEmptyMapData();
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
	Time now_ = Time::FromSeconds(50);
	std::vector<std::string> log_;
};

TEST_F(MapSaveTest, SaveOfARestoredMapIsByteIdenticalAndTimesShiftWithTheBase)
{
	auto map = Build();
	map->PlantMine(3, Vec3(7.0f, 7.0f, 0.0f), now_);
	auto backpack = std::make_unique<Map::Backpack>();
	backpack->pos = Vec3(8.0f, 8.0f, 0.5f);
	backpack->weapons[2] = 1;
	backpack->ammo[2] = 17;
	backpack->green_key = 1;
	map->AddBackpack(std::move(backpack));
	Step(*map, now_, 20);
	ASSERT_NE(0, FirstMonster(*map).GetTargetId()) << "the monster saw the player";
	map->Shoot(2, 1, Vec3(9.0f, 5.5f, 0.5f), Vec3(-1.0f, 0.0f, 0.0f), now_);

	const SaveLoadBuffer saved = Save(*map, now_);
	const auto restored = Load(saved, now_);
	ASSERT_TRUE(restored->IsRestoredOk());
	EXPECT_TRUE(saved == Save(*restored, now_));

	// Loaded by a server whose clock stands elsewhere: every instant keeps its distance from the present.
	const Time later = now_ + Time::FromSeconds(1000);
	const auto shifted = Load(saved, later);
	ASSERT_TRUE(shifted->IsRestoredOk());
	EXPECT_TRUE(saved == Save(*shifted, later));
	ASSERT_EQ(1u, shifted->GetMines().size());
	EXPECT_EQ(map->GetMines()[0].planting_time + Time::FromSeconds(1000), shifted->GetMines()[0].planting_time);
	EXPECT_EQ(map->GetRockets()[0].start_time + Time::FromSeconds(1000), shifted->GetRockets()[0].start_time);
	EXPECT_EQ(FirstMonster(*map).GetTargetId(), FirstMonster(*shifted).GetTargetId());
}

TEST_F(MapSaveTest, RestoredCopyRunsOnWithIdenticalMessages)
{
	// Saved as the monster lifts its arm: the blow needs the target found again by its id.
	auto original = Build();
	for (int i = 0; i < 400 && FirstMonster(*original).GetAiState() != Monster::AiState::MeleeAttack; ++i)
		Step(*original, now_, 1);
	ASSERT_EQ(Monster::AiState::MeleeAttack, FirstMonster(*original).GetAiState());

	auto copy = Load(Save(*original, now_), now_);
	ASSERT_TRUE(copy->IsRestoredOk());
	original->ClearUpdateEvents();

	auto original_connection = std::make_shared<RecordingConnection>();
	auto copy_connection = std::make_shared<RecordingConnection>();
	MessageSender original_sender(original_connection), copy_sender(copy_connection);
	Time original_now = now_, copy_now = now_;
	Messages::PlayerMove move;
	move.view_direction = AngleToMessageAngle(c_pi * 1.5f);
	for (int i = 0; i < 200; ++i)
	{
		move.flags = uint8_t(i % 17 == 0 ? Messages::PlayerMove::c_flag_jump : 0);
		const auto run = [&](Map& map, Time& now, MessageSender& sender)
		{
			map.GetPlayers().begin()->second->ProcessMoveMessage(move);
			Step(map, now, 1);
			map.SendUpdateMessages(sender);
			sender.Flush();
			map.ClearUpdateEvents();
		};
		run(*original, original_now, original_sender);
		run(*copy, copy_now, copy_sender);
		ASSERT_TRUE(original_connection->unreliable == copy_connection->unreliable) << "step " << i;
		ASSERT_TRUE(original_connection->reliable == copy_connection->reliable) << "step " << i;
	}
	EXPECT_LT(original->GetPlayers().begin()->second->Health(), 100) << "the fight went on";
}

TEST_F(MapSaveTest, DoorMidMovementContinuesAndArmedMineStaysArmed)
{
	// The wall moves one cell along x in one second, waits half a second and comes back.
	map_data_->map_index[20 + 20 * MapData::c_size] = MapData::IndexElement::Make(MapData::IndexElement::DynamicWall, 0);
	MapData::Procedure door;
	door.speed = 10.0f;
	door.back_wait = 0.5f;
	door.action_commands = {{MapData::Procedure::ActionCommandId::Move, {20, 20, 256, 0}}};
	map_data_->procedures.push_back(door);

	auto original = Build();
	original->PlantMine(3, Vec3(30.5f, 30.5f, 0.0f), now_);
	original->StartProcedure(0, now_, false);
	Step(*original, now_, 80); // 2 s: the mine is armed, the door halfway back
	ASSERT_EQ(ProcedureMovementState::Backward, original->GetProcedures()[0].movement_state);
	ASSERT_TRUE(original->GetMines()[0].turned_on);
	const float stage = original->GetProcedures()[0].movement_stage;
	ASSERT_GT(stage, 0.1f);
	ASSERT_LT(stage, 0.9f);

	// Restored on a server whose clock runs 500 s ahead.
	const Time offset = Time::FromSeconds(500);
	const auto restored = Load(Save(*original, now_), now_ + offset);
	ASSERT_TRUE(restored->IsRestoredOk());
	EXPECT_TRUE(restored->GetMines()[0].turned_on);
	EXPECT_EQ(original->GetMines()[0].planting_time + offset, restored->GetMines()[0].planting_time);
	EXPECT_EQ(stage, restored->GetProcedures()[0].movement_stage);

	Time original_now = now_, restored_now = now_ + offset;
	for (int i = 0; i < 40 * 30; ++i)
	{
		Step(*original, original_now, 1);
		Step(*restored, restored_now, 1);
		const Map::DynamicWall &a = original->GetDynamicWalls()[0], &b = restored->GetDynamicWalls()[0];
		ASSERT_EQ(a.vert_pos[0], b.vert_pos[0]) << "step " << i;
		ASSERT_EQ(original->GetProcedures()[0].movement_state, restored->GetProcedures()[0].movement_state) << "step " << i;
		ASSERT_EQ(original->GetMines().size(), restored->GetMines().size()) << "step " << i;
	}
	EXPECT_EQ(ProcedureMovementState::Idle, restored->GetProcedures()[0].movement_state) << "the door closed";
	EXPECT_EQ(Vec2(20.0f, 20.0f), restored->GetDynamicWalls()[0].vert_pos[0]);
	EXPECT_TRUE(restored->GetMines().empty()) << "gone 30 s after it was planted";
}

// Where the values of one save of the fixture's world lie: one dynamic wall, one
// procedure-less level, one rocket, then the monster (id 2) and the player (id 3).
namespace Offsets
{
constexpr size_t c_walls_count = 4;
constexpr size_t c_wall_texture = 8 + 36;
constexpr size_t c_procedures_count = 46;
constexpr size_t c_rockets_count = 59;
constexpr size_t c_rocket = 63;
constexpr size_t c_rocket_type = c_rocket + 36;
constexpr size_t c_actors_count = c_rocket + 65 + 4 + 4 + 2;
constexpr size_t c_monster = c_actors_count + 4;
constexpr size_t c_monster_type = c_monster + 2;
constexpr size_t c_monster_base = c_monster + 3;
constexpr size_t c_monster_animation = c_monster_base + 24;
constexpr size_t c_monster_ai_state = c_monster_base + 32;
constexpr size_t c_player_part = c_monster + 67 + 3 + 32;
constexpr size_t c_life_state = c_player_part + 56;
constexpr size_t c_weapon_state = c_player_part + 68;
constexpr size_t c_current_weapon = c_player_part + 89;
} // namespace Offsets

template <typename T>
void Put(SaveLoadBuffer& buffer, size_t offset, T value)
{
	ASSERT_LE(offset + sizeof(T), buffer.size());
	std::memcpy(buffer.data() + offset, &value, sizeof(T));
}

template <typename T>
T Get(const SaveLoadBuffer& buffer, size_t offset)
{
	T value{};
	std::memcpy(&value, buffer.data() + offset, sizeof(T));
	return value;
}

TEST_F(MapSaveTest, DamagedSavesAreRefusedWithALogLine)
{
	auto map = Build();
	map->Shoot(2, 1, Vec3(9.0f, 5.5f, 0.5f), Vec3(-1.0f, 0.0f, 0.0f), now_);
	const SaveLoadBuffer good = Save(*map, now_);
	// The offsets below fit this save.
	ASSERT_EQ(1u, Get<uint32_t>(good, Offsets::c_walls_count));
	ASSERT_EQ(c_texture_solid, Get<uint8_t>(good, Offsets::c_wall_texture));
	ASSERT_EQ(1u, Get<uint8_t>(good, Offsets::c_rocket_type));
	ASSERT_EQ(2u, Get<uint32_t>(good, Offsets::c_actors_count));
	ASSERT_EQ(1u, Get<uint8_t>(good, Offsets::c_monster_type));
	ASSERT_EQ(0u, Get<uint8_t>(good, Offsets::c_monster + 67 + 2)) << "the player";
	ASSERT_EQ(uint32_t(Player::WeaponState::Switching), Get<uint32_t>(good, Offsets::c_weapon_state));
	ASSERT_TRUE(Load(good, now_)->IsRestoredOk());

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float infinity = std::numeric_limits<float>::infinity();
	struct Damage
	{
		const char* what;
		std::function<void(SaveLoadBuffer&)> apply;
	};
	const Damage damages[] = {
		{"empty", [](SaveLoadBuffer& b) { b.clear(); }},
		{"cut in the rocket", [](SaveLoadBuffer& b) { b.resize(Offsets::c_rocket + 20); }},
		{"cut in the player", [](SaveLoadBuffer& b) { b.resize(Offsets::c_current_weapon); }},
		{"cut before the grids end", [](SaveLoadBuffer& b) { b.pop_back(); }},
		{"walls count of another level", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_walls_count, 2); }},
		{"procedures count of another level", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_procedures_count, 1); }},
		{"huge rockets count", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_rockets_count, 0xFFFFFFFFu); }},
		{"rockets count beyond the data", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_rockets_count, 60000); }},
		{"huge actors count", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_actors_count, 0x80000000u); }},
		{"wall texture", [](SaveLoadBuffer& b) { Put<uint8_t>(b, Offsets::c_wall_texture, 200); }},
		{"rocket type", [](SaveLoadBuffer& b) { Put<uint8_t>(b, Offsets::c_rocket_type, 77); }},
		{"rocket position", [=](SaveLoadBuffer& b) { Put<float>(b, Offsets::c_rocket + 8, infinity); }},
		{"monster type", [](SaveLoadBuffer& b) { Put<uint8_t>(b, Offsets::c_monster_type, 99); }},
		{"monster position", [=](SaveLoadBuffer& b) { Put<float>(b, Offsets::c_monster_base + 4, nan); }},
		{"monster animation", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_monster_animation, 1000); }},
		{"monster AI state", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_monster_ai_state, 7); }},
		{"player life state", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_life_state, 3); }},
		{"player weapon state", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_weapon_state, 3); }},
		{"player weapon", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_current_weapon, 8); }},
		{"player weapon far out", [](SaveLoadBuffer& b) { Put<uint32_t>(b, Offsets::c_current_weapon, 0x7FFFFFFFu); }},
	};
	for (const Damage& damage : damages)
	{
		SaveLoadBuffer broken = good;
		damage.apply(broken);
		log_.clear();
		EXPECT_FALSE(Load(broken, now_)->IsRestoredOk()) << damage.what;
		ASSERT_FALSE(log_.empty()) << damage.what;
		EXPECT_EQ(0u, log_.back().find("Error, save")) << damage.what << ": " << log_.back();
	}
}

struct NoConnections final : IConnectionsListener
{
	IConnectionPtr GetNewConnection() override { return nullptr; }
};

// The server over the sample archive, with no clients: its loops step the map alone.
class ServerSaveTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Time::SetClock([this] { return clock_; });
		const std::vector<uint8_t> archive = SampleData::BuildArchive();
		std::FILE* file = std::fopen("DRK.BIN", "wb");
		ASSERT_NE(nullptr, file);
		std::fwrite(archive.data(), 1, archive.size(), file);
		std::fclose(file);
		auto vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
		resources_ = LoadGameResources(vfs);
		map_loader_ = std::make_shared<MapLoader>(vfs);
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
	}

	void TearDown() override
	{
		Log::SetLogListener({});
		Time::SetClock({});
	}

	std::unique_ptr<Server> MakeServer()
	{
		return std::make_unique<Server>(commands_processor_, resources_, map_loader_, std::make_shared<NoConnections>(), DrawLoadingCallback());
	}

	void Run(Server& server, int loops)
	{
		for (int i = 0; i < loops; ++i)
		{
			clock_ += Time::FromInternalRepresentation(250);
			server.Loop(false);
		}
	}

	bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

	Time clock_ = Time::FromSeconds(10);
	GameResourcesConstPtr resources_;
	std::shared_ptr<MapLoader> map_loader_;
	Settings settings_{"Varkhold.cfg"};
	CommandsProcessor commands_processor_{settings_};
	std::vector<std::string> log_;
};

TEST_F(ServerSaveTest, DamagedSaveIsRefusedAndTheRunningMapStays)
{
	const auto server = MakeServer();
	ASSERT_TRUE(server->ChangeMap(1, c_difficulty_normal, GameMode::SinglePlayer, false));
	Run(*server, 10);
	SaveLoadBuffer save;
	server->Save(save);
	const Map* const map = server->GetMap();

	const size_t c_walls_count = 12 + 4; // after game mode, map number, difficulty and the random state
	for (const size_t cut : {size_t(4), size_t(30), save.size() / 2, save.size() - 1, save.size() + 1})
	{
		SaveLoadBuffer broken = save;
		if (cut > save.size())
			Put<uint32_t>(broken, c_walls_count, 0xFFFFFFFFu);
		else
			broken.resize(cut);
		log_.clear();
		uint32_t position = 0;
		EXPECT_FALSE(server->Load(broken, position)) << cut;
		EXPECT_TRUE(Logged("Loading failed")) << cut;
		EXPECT_EQ(map, server->GetMap()) << "the running game goes on";
	}
}

TEST_F(ServerSaveTest, EveryOneOfTheTenSlotsSavesAndLoadsTheGame)
{
	CreateSlotSavesDir();
	const auto server = MakeServer();
	ASSERT_TRUE(server->ChangeMap(1, c_difficulty_hard, GameMode::SinglePlayer, false));
	for (unsigned slot = 0; slot < c_save_slots; ++slot)
	{
		Run(*server, 7);
		SaveLoadBuffer save;
		server->Save(save);
		char file_name[64];
		GetSaveFileNameForSlot(slot, file_name, sizeof(file_name));
		SaveComment comment{};
		std::snprintf(comment.data(), comment.size(), "slot %u", slot);
		ASSERT_TRUE(SaveData(file_name, comment, save)) << slot;

		SaveLoadBuffer loaded;
		ASSERT_TRUE(LoadData(file_name, loaded)) << slot;
		const auto restored = MakeServer();
		uint32_t position = 0;
		ASSERT_TRUE(restored->Load(loaded, position)) << slot;
		EXPECT_EQ(loaded.size(), position);
		EXPECT_EQ(1u, restored->GetMap()->GetMapData().number);
		EXPECT_EQ(c_difficulty_hard, restored->GetMap()->GetDifficulty());
		SaveLoadBuffer again;
		restored->Save(again);
		EXPECT_TRUE(save == again) << "slot " << slot;
	}
}

} // namespace
} // namespace Varkhold
