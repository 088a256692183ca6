/*
 * Checks that map and server saves survive a round trip: a restored map saves to the same bytes,
 * stored instants move with the time base the save is loaded against, and a restored copy keeps
 * stepping in lockstep with the original. MapSaveTest builds a small world from the test map data
 * and gives Build, Save, Load and Step helpers. MapDamagedSaveTest keeps one good save and patches
 * its bytes at fixed offsets through Put, Get, RepeatRecord and PutLightSources, expecting refusal
 * with a log line or, for reachable values, an exact re-save. ServerSaveTest writes the sample
 * archive to disk and drives a whole Server under a test-controlled clock. Log lines are captured
 * through the log listener so each refusal can be checked.
 */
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

// Appends every sent packet to one of two byte vectors, so two runs' outgoing traffic can be
// compared byte for byte. Reads always return 0 bytes and it never reports a disconnection.
struct RecordingConnection final : IConnection
{
	// Concatenations of all bytes sent so far; packet boundaries are not kept, so only whole
	// streams are compared.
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
		// The listener captures this, so TearDown must clear it before the fixture and log_ are
		// destroyed.
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
		// One dynamic wall, one monster looking west at the player five cells away.
		AddDynamicWall(*map_data_, 20.0f, 20.0f, 21.0f, 20.0f, c_texture_solid);
		AddMonster(*map_data_, 10.5f, 5.5f, 1);
		map_data_->monsters.back().angle = c_pi;
		AddSpawn(*map_data_, 5.5f, 5.5f, 0);
		resources_->monsters_description[1].extra_param0 = 10; // melee damage
	}

	void TearDown() override { Log::SetLogListener({}); }

	// The map shares map_data_ and resources_ with the fixture, so edits to map_data_ made in a
	// test before Build reach the new map; one player is spawned, at the spawn point added in
	// SetUp.
	std::unique_ptr<Map> Build()
	{
		auto map = std::make_unique<Map>(c_difficulty_normal, GameMode::SinglePlayer, map_data_, resources_, now_, Map::MapEndCallback());
		map->SpawnPlayer(std::make_shared<Player>(resources_, now_));
		return map;
	}

	// The base is the present the stream measures instants against; the first test shows that a
	// save made at now_ and loaded with a base 1000 s later has every instant moved by the same
	// 1000 s.
	static SaveLoadBuffer Save(const Map& map, Time base)
	{
		SaveLoadBuffer buffer;
		SaveStream stream(buffer, base);
		map.Save(stream);
		return buffer;
	}

	// Reading starts at offset 0; a bad save does not throw here, so every caller checks
	// IsRestoredOk on the result.
	std::unique_ptr<Map> Load(const SaveLoadBuffer& buffer, Time base)
	{
		LoadStream stream(buffer, 0, base);
		return std::make_unique<Map>(c_difficulty_normal, GameMode::SinglePlayer, map_data_, resources_, stream, Map::MapEndCallback());
	}

	// now is advanced before Tick, so each tick sees the new time together with the same fixed
	// step length.
	static void Step(Map& map, Time& now, int count)
	{
		const Time step = Time::FromInternalRepresentation(250);
		for (int i = 0; i < count; ++i)
		{
			now += step;
			map.Tick(now, step);
		}
	}

	// The fixture world holds one monster, so the first entry of GetMonsters is it; the reference
	// dynamic_cast throws std::bad_cast if that entry is not a Monster.
	static const Monster& FirstMonster(const Map& map)
	{
		return dynamic_cast<const Monster&>(*map.GetMonsters().begin()->second);
	}

	std::shared_ptr<MapData> map_data_ = MakeEmptyMapData();
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
	// Starting clock of Build; Step advances it in place, and saves in the tests use it as their
	// base.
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
	// Twenty steps give the monster time to notice the player five cells to its west; the
	// assertion below guards that precondition.
	Step(*map, now_, 20);
	ASSERT_NE(0, FirstMonster(*map).GetTargetId()) << "the monster saw the player";
	// Fires the rocket checked below by GetRockets, after the stepping so its start time is the
	// current now_.
	map->Shoot(2, 1, Vec3(9.0f, 5.5f, 0.5f), Vec3(-1.0f, 0.0f, 0.0f), now_);

	const SaveLoadBuffer saved = Save(*map, now_);
	const auto restored = Load(saved, now_);
	ASSERT_TRUE(restored->IsRestoredOk());
	// Saving the restored map with the same base must reproduce the save, so loading neither drops
	// nor alters any stored value.
	EXPECT_TRUE(saved == Save(*restored, now_));

	// Loaded by a server whose clock stands elsewhere: every instant keeps its distance from the present.
	const Time later = now_ + Time::FromSeconds(1000);
	const auto shifted = Load(saved, later);
	ASSERT_TRUE(shifted->IsRestoredOk());
	// Equal bytes under the later base mean the save keeps instants relative to its base, not as
	// absolute clock values.
	EXPECT_TRUE(saved == Save(*shifted, later));
	ASSERT_EQ(1u, shifted->GetMines().size());
	EXPECT_EQ(map->GetMines()[0].planting_time + Time::FromSeconds(1000), shifted->GetMines()[0].planting_time);
	EXPECT_EQ(map->GetRockets()[0].start_time + Time::FromSeconds(1000), shifted->GetRockets()[0].start_time);
	// The monster's target is stored by id and must resolve to the same actor after the shifted
	// load.
	EXPECT_EQ(FirstMonster(*map).GetTargetId(), FirstMonster(*shifted).GetTargetId());
}

TEST_F(MapSaveTest, RestoredCopyRunsOnWithIdenticalMessages)
{
	// Saved as the monster lifts its arm: the blow needs the target found again by its id.
	auto original = Build();
	// Bounded at 400 steps so a monster that never attacks fails the assertion instead of looping
	// forever.
	for (int i = 0; i < 400 && FirstMonster(*original).GetAiState() != Monster::AiState::MeleeAttack; ++i)
		Step(*original, now_, 1);
	ASSERT_EQ(Monster::AiState::MeleeAttack, FirstMonster(*original).GetAiState());

	// The copy is loaded at the same instant as the original, so both start from equal clocks.
	auto copy = Load(Save(*original, now_), now_);
	ASSERT_TRUE(copy->IsRestoredOk());
	// Events the original queued before the save would otherwise be sent only by it and break the
	// byte comparison from the first step.
	original->ClearUpdateEvents();

	auto original_connection = std::make_shared<RecordingConnection>();
	auto copy_connection = std::make_shared<RecordingConnection>();
	MessageSender original_sender(original_connection), copy_sender(copy_connection);
	Time original_now = now_, copy_now = now_;
	Messages::PlayerMove move;
	move.view_direction = AngleToMessageAngle(c_pi * 1.5f);
	for (int i = 0; i < 200; ++i)
	{
		// Jumps on steps 0, 17, 34 and so on, so movement with and without jumping is covered.
		move.flags = uint8_t(i % 17 == 0 ? Messages::PlayerMove::c_flag_jump : 0);
		// Both maps take the same move, the same step, then send, flush and clear their events in
		// this order, so any difference in the bytes comes from the maps themselves.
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
		// A throwaway save and load of the copy at every step, so each state reached during the
		// fight must be loadable; Save is const, so the copy runs on unchanged.
		ASSERT_TRUE(Load(Save(*copy, copy_now), copy_now)->IsRestoredOk()) << "every save of a fight loads, step " << i;
		// The vectors accumulate, so checking after every step names the first step where the two
		// runs diverge.
		ASSERT_TRUE(original_connection->unreliable == copy_connection->unreliable) << "step " << i;
		ASSERT_TRUE(original_connection->reliable == copy_connection->reliable) << "step " << i;
	}
	// Below the starting 100 health only if the monster's blows landed during the run.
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
	// The procedure starts at the same now_ the mine was planted at, so both age together.
	original->StartProcedure(0, now_, false);
	Step(*original, now_, 80); // 2 s: the mine is armed, the door halfway back
	ASSERT_EQ(ProcedureMovementState::Backward, original->GetProcedures()[0].movement_state);
	ASSERT_TRUE(original->GetMines()[0].turned_on);
	const float stage = original->GetProcedures()[0].movement_stage;
	// The stage must lie strictly inside its range, so the save is taken mid-movement rather than
	// at a resting end.
	ASSERT_GT(stage, 0.1f);
	ASSERT_LT(stage, 0.9f);

	// Restored on a server whose clock runs 500 s ahead.
	const Time offset = Time::FromSeconds(500);
	// Loaded against a base 500 s ahead, so every stored instant must move by the offset while the
	// stage stays as saved.
	const auto restored = Load(Save(*original, now_), now_ + offset);
	ASSERT_TRUE(restored->IsRestoredOk());
	EXPECT_TRUE(restored->GetMines()[0].turned_on);
	EXPECT_EQ(original->GetMines()[0].planting_time + offset, restored->GetMines()[0].planting_time);
	// Exact float equality: the stage is stored as a value and not recomputed from the shifted
	// times.
	EXPECT_EQ(stage, restored->GetProcedures()[0].movement_stage);

	// Two clocks 500 s apart; each map steps only on its own clock.
	Time original_now = now_, restored_now = now_ + offset;
	// At 40 steps a second, as the 80-step run for 2 s above counts, this is 30 more seconds, long
	// enough for the door to return and the mine to expire.
	for (int i = 0; i < 40 * 30; ++i)
	{
		Step(*original, original_now, 1);
		Step(*restored, restored_now, 1);
		const Map::DynamicWall &a = original->GetDynamicWalls()[0], &b = restored->GetDynamicWalls()[0];
		// Exact equality each step: the shifted copy must compute wall positions identically, not
		// just end close.
		ASSERT_EQ(a.vert_pos[0], b.vert_pos[0]) << "step " << i;
		ASSERT_EQ(original->GetProcedures()[0].movement_state, restored->GetProcedures()[0].movement_state) << "step " << i;
		ASSERT_EQ(original->GetMines().size(), restored->GetMines().size()) << "step " << i;
	}
	EXPECT_EQ(ProcedureMovementState::Idle, restored->GetProcedures()[0].movement_state) << "the door closed";
	EXPECT_EQ(Vec2(20.0f, 20.0f), restored->GetDynamicWalls()[0].vert_pos[0]);
	EXPECT_TRUE(restored->GetMines().empty()) << "gone 30 s after it was planted";
}

// Where the values of one save of the fixture's world lie: one dynamic wall, one
// procedure-less level, a rocket, a mine and a backpack (object ids 3, 1 and 2),
// then the monster (id 2) and the player (id 3), no light sources.
namespace Offsets
{
// Byte offsets into the save made by MapDamagedSaveTest::SetUp. ExpectOffsetsFit checks a sample
// of them against known values before each test uses them, so a change in the save layout stops
// the test there instead of patching the wrong bytes.
constexpr size_t c_walls_count = 4;
constexpr size_t c_wall_texture = 8 + 36;
constexpr size_t c_procedures_count = 46;
constexpr size_t c_rockets_count = 59;
constexpr size_t c_rocket = 63;
constexpr size_t c_rocket_size = 65;
constexpr size_t c_rocket_direction = c_rocket + 20;
constexpr size_t c_rocket_id = c_rocket + 32;
constexpr size_t c_rocket_type = c_rocket + 36;
constexpr size_t c_rocket_position = c_rocket + 37;
constexpr size_t c_rocket_trail = c_rocket + 49;
// 63 + 65 + 4 = 132: four bytes past the end of the single rocket record, which starts at 63 and
// is 65 bytes long.
constexpr size_t c_mine = c_rocket + c_rocket_size + 4;
constexpr size_t c_mine_position = c_mine + 8;
constexpr size_t c_mine_id = c_mine + 20;
// 132 + 25 = 157; the backpack record then starts 4 bytes later, at 161.
constexpr size_t c_backpacks_count = c_mine + 25;
constexpr size_t c_backpack = c_backpacks_count + 4;
constexpr size_t c_backpack_size = 42;
constexpr size_t c_backpack_armor = c_backpack + 41;
// 161 + 42 + 2 = 205, the actor count after the 42-byte backpack record; the monster record
// follows its 4 bytes at 209.
constexpr size_t c_actors_count = c_backpack + c_backpack_size + 2;
constexpr size_t c_monster = c_actors_count + 4;
constexpr size_t c_monster_type = c_monster + 2;
constexpr size_t c_monster_base = c_monster + 3;
constexpr size_t c_monster_position = c_monster_base + 4;
constexpr size_t c_monster_health = c_monster_base + 20;
constexpr size_t c_monster_animation = c_monster_base + 24;
constexpr size_t c_monster_ai_state = c_monster_base + 32;
constexpr size_t c_monster_vertical_speed = c_monster_base + 44;
constexpr size_t c_monster_target = c_monster_base + 49;
// 209 + 67 = 276. Player fields are addressed from c_player + 3, and the rest of the player from
// c_player_part = 276 + 3 + 32 = 311.
constexpr size_t c_player = c_monster + 67;
constexpr size_t c_player_position = c_player + 3 + 4;
constexpr size_t c_player_angle = c_player + 3 + 16;
constexpr size_t c_player_health = c_player + 3 + 20;
constexpr size_t c_player_part = c_player + 3 + 32;
constexpr size_t c_velocity = c_player_part + 8;
constexpr size_t c_ammo = c_player_part + 24; // weapon i at + 2 i
constexpr size_t c_armor = c_player_part + 40;
constexpr size_t c_acceleration = c_player_part + 47;
constexpr size_t c_life_state = c_player_part + 56;
constexpr size_t c_weapon_state = c_player_part + 68;
constexpr size_t c_view_pitch = c_player_part + 72;
constexpr size_t c_current_weapon = c_player_part + 89;
constexpr size_t c_switch_stage = c_player_part + 97;
constexpr size_t c_weapon_animation = c_player_part + 101;
// 311 + 143 = 454; the light source count sits 2 bytes later at 456.
constexpr size_t c_player_end = c_player_part + 143;
constexpr size_t c_lights_count = c_player_end + 2;
} // namespace Offsets

// Writes the raw bytes of value at offset in host byte order; the bound check fails the test
// rather than writing past the buffer.
template <typename T>
void Put(SaveLoadBuffer& buffer, size_t offset, T value)
{
	ASSERT_LE(offset + sizeof(T), buffer.size());
	std::memcpy(buffer.data() + offset, &value, sizeof(T));
}

// memcpy reads values at unaligned offsets such as c_rocket + 37 without a misaligned load; there
// is no bound check, so offsets must lie inside the buffer.
template <typename T>
T Get(const SaveLoadBuffer& buffer, size_t offset)
{
	T value{};
	std::memcpy(&value, buffer.data() + offset, sizeof(T));
	return value;
}

// Writes the record at the offset a second time right behind it and counts it.
void RepeatRecord(SaveLoadBuffer& buffer, size_t count_offset, size_t offset, size_t size)
{
	// The record is copied out first, because inserting a vector's own range into itself
	// invalidates those iterators.
	const SaveLoadBuffer record(buffer.begin() + std::ptrdiff_t(offset), buffer.begin() + std::ptrdiff_t(offset + size));
	buffer.insert(buffer.begin() + std::ptrdiff_t(offset + size), record.begin(), record.end());
	// The count is raised by one so the stream reads both copies, which then share one id.
	Put<uint32_t>(buffer, count_offset, Get<uint32_t>(buffer, count_offset) + 1);
}

// Light sources under the ids, placed where the save has none.
void PutLightSources(SaveLoadBuffer& buffer, std::initializer_list<uint16_t> ids)
{
	SaveLoadBuffer records;
	for (const uint16_t id : ids)
	{
		// Each record is 2 + 8 + 16 + 2 = 28 bytes, zero apart from the id in its first two bytes.
		SaveLoadBuffer record(2 + 8 + 4 * 4 + 2, 0);
		std::memcpy(record.data(), &id, sizeof(id));
		records.insert(records.end(), record.begin(), record.end());
	}
	// Only correct on a save with no light sources, which ExpectOffsetsFit checks, since the
	// records are inserted right after the count rather than replacing old ones.
	Put<uint32_t>(buffer, Offsets::c_lights_count, uint32_t(ids.size()));
	buffer.insert(buffer.begin() + std::ptrdiff_t(Offsets::c_lights_count + 4), records.begin(), records.end());
}

// good_ is built fresh for each test from a map that is never stepped, so its bytes depend only on
// SetUp and match the fixed offsets.
class MapDamagedSaveTest : public MapSaveTest
{
protected:
	void SetUp() override
	{
		MapSaveTest::SetUp();
		auto map = Build();
		map->PlantMine(3, Vec3(7.0f, 7.0f, 0.0f), now_);
		auto backpack = std::make_unique<Map::Backpack>();
		backpack->pos = Vec3(8.0f, 8.0f, 0.5f);
		// A nonzero armor value gives ExpectOffsetsFit a distinct byte to find at
		// c_backpack_armor.
		backpack->armor = 2;
		map->AddBackpack(std::move(backpack));
		map->Shoot(2, 1, Vec3(9.0f, 5.5f, 0.5f), Vec3(-1.0f, 0.0f, 0.0f), now_);
		good_ = Save(*map, now_);
	}

	// The offsets above fit the save.
	void ExpectOffsetsFit()
	{
		using namespace Offsets;
		ASSERT_EQ(1u, Get<uint32_t>(good_, c_walls_count));
		ASSERT_EQ(c_texture_solid, Get<uint8_t>(good_, c_wall_texture));
		ASSERT_EQ(1u, Get<uint8_t>(good_, c_rocket_type));
		ASSERT_EQ(3u, Get<uint16_t>(good_, c_rocket_id));
		ASSERT_EQ(-1.0f, Get<float>(good_, c_rocket_direction));
		ASSERT_EQ(1u, Get<uint16_t>(good_, c_mine_id));
		ASSERT_EQ(7.0f, Get<float>(good_, c_mine_position));
		ASSERT_EQ(2u, Get<uint16_t>(good_, c_backpack));
		ASSERT_EQ(2u, Get<uint8_t>(good_, c_backpack_armor));
		ASSERT_EQ(2u, Get<uint32_t>(good_, c_actors_count));
		ASSERT_EQ(2u, Get<uint16_t>(good_, c_monster));
		ASSERT_EQ(1u, Get<uint8_t>(good_, c_monster_type));
		ASSERT_EQ(c_test_monster_life, Get<int32_t>(good_, c_monster_health));
		ASSERT_EQ(3u, Get<uint16_t>(good_, c_player));
		ASSERT_EQ(0u, Get<uint8_t>(good_, c_player + 2)) << "the player";
		ASSERT_EQ(100, Get<int32_t>(good_, c_player_health));
		ASSERT_EQ(resources_->weapons_description[0].max_ammo, Get<uint8_t>(good_, c_ammo));
		ASSERT_EQ(uint32_t(Player::WeaponState::Switching), Get<uint32_t>(good_, c_weapon_state));
		ASSERT_EQ(0u, Get<uint32_t>(good_, c_lights_count));
		ASSERT_EQ(c_lights_count + 4 + 64 * 64 * 5, good_.size());
		ASSERT_TRUE(Load(good_, now_)->IsRestoredOk());
	}

	// One named patch to a save: what labels failure messages, apply mutates a copy of good_.
	struct Damage
	{
		const char* what;
		std::function<void(SaveLoadBuffer&)> apply;
	};

	SaveLoadBuffer good_;
};

TEST_F(MapDamagedSaveTest, DamagedSavesAreRefusedWithALogLine)
{
	ExpectOffsetsFit();
	using namespace Offsets;
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float infinity = std::numeric_limits<float>::infinity();
	// Builds a patch that sets the weapon to Ready together with a switch stage, so the stage is
	// judged against that state and not the Switching state good_ holds.
	const auto ready_at = [](float stage)
	{
		return [stage](SaveLoadBuffer& b)
		{
			Put<uint32_t>(b, c_weapon_state, uint32_t(Player::WeaponState::Ready));
			Put<float>(b, c_switch_stage, stage);
		};
	};
	// Each entry makes one change the loader must refuse: truncation, counts that disagree with
	// the level or the data, values out of range, and ids that repeat, are 0 or reuse another
	// object's or actor's id.
	const Damage damages[] = {
		{"empty", [](SaveLoadBuffer& b) { b.clear(); }},
		{"cut in the rocket", [](SaveLoadBuffer& b) { b.resize(c_rocket + 20); }},
		{"cut in the player", [](SaveLoadBuffer& b) { b.resize(c_current_weapon); }},
		{"cut before the grids end", [](SaveLoadBuffer& b) { b.pop_back(); }},
		{"walls count of another level", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_walls_count, 2); }},
		{"procedures count of another level", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_procedures_count, 1); }},
		{"huge rockets count", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_rockets_count, 0xFFFFFFFFu); }},
		{"rockets count beyond the data", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_rockets_count, 60000); }},
		{"huge actors count", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_actors_count, 0x80000000u); }},
		{"wall texture", [](SaveLoadBuffer& b) { Put<uint8_t>(b, c_wall_texture, 200); }},
		{"rocket type", [](SaveLoadBuffer& b) { Put<uint8_t>(b, c_rocket_type, 77); }},
		{"rocket position", [=](SaveLoadBuffer& b) { Put<float>(b, c_rocket + 8, infinity); }},
		{"monster type", [](SaveLoadBuffer& b) { Put<uint8_t>(b, c_monster_type, 99); }},
		{"monster position", [=](SaveLoadBuffer& b) { Put<float>(b, c_monster_position, nan); }},
		{"monster animation", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_monster_animation, 1000); }},
		{"monster AI state", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_monster_ai_state, 7); }},
		{"player life state", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_life_state, 3); }},
		{"player weapon state", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_weapon_state, 3); }},
		{"player weapon", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_current_weapon, 8); }},
		{"player weapon far out", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_current_weapon, 0x7FFFFFFFu); }},
		// Ids: one object or actor under each, none of the reserved ones.
		{"two rockets under one id", [](SaveLoadBuffer& b) { RepeatRecord(b, c_rockets_count, c_rocket, c_rocket_size); }},
		{"two backpacks under one id", [](SaveLoadBuffer& b) { RepeatRecord(b, c_backpacks_count, c_backpack, c_backpack_size); }},
		{"mine under the rocket's id", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_mine_id, 3); }},
		{"backpack under the mine's id", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_backpack, 1); }},
		{"rocket id 0", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_rocket_id, 0); }},
		{"mine id 0", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_mine_id, 0); }},
		{"backpack id 0", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_backpack, 0); }},
		{"player id 0", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_player, 0); }},
		{"monster id 1", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_monster, 1); }},
		{"player under the monster's id", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_player, 2); }},
		{"monster under the player's id", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_monster, 3); }},
		{"monster targets itself", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_monster_target, 2); }},
		{"two light sources under one id", [](SaveLoadBuffer& b) { PutLightSources(b, {7, 7}); }},
		// Numbers outside what the game keeps them in.
		{"switch stage 2 of a ready weapon", ready_at(2.0f)},
		{"switch stage below 0", [](SaveLoadBuffer& b) { Put<float>(b, c_switch_stage, -0.5f); }},
		{"weapon animation", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_weapon_animation, 2); }},
		{"rocket direction far from unit", [](SaveLoadBuffer& b) { Put<float>(b, c_rocket_direction, -1.0e18f); }},
		{"rocket direction short", [](SaveLoadBuffer& b) { Put<float>(b, c_rocket_direction, -0.5f); }},
		{"rocket far away", [](SaveLoadBuffer& b) { Put<float>(b, c_rocket_position, 1.0e9f); }},
		{"rocket trail negative", [](SaveLoadBuffer& b) { Put<float>(b, c_rocket_trail, -1.0f); }},
		{"mine far away", [](SaveLoadBuffer& b) { Put<float>(b, c_mine_position, -3.0e10f); }},
		{"backpack armor", [](SaveLoadBuffer& b) { Put<uint8_t>(b, c_backpack_armor, Player::c_max_armor + 1); }},
		{"monster far away", [](SaveLoadBuffer& b) { Put<float>(b, c_monster_position + 8, 1.0e20f); }},
		{"living monster without health", [](SaveLoadBuffer& b) { Put<int32_t>(b, c_monster_health, 0); }},
		{"monster above its life", [](SaveLoadBuffer& b) { Put<int32_t>(b, c_monster_health, c_test_monster_life + 1); }},
		{"dead monster with health", [](SaveLoadBuffer& b) { Put<uint32_t>(b, c_monster_ai_state, 6); }},
		{"monster falling too fast", [](SaveLoadBuffer& b) { Put<float>(b, c_monster_vertical_speed, -100.0f); }},
		{"player far away", [](SaveLoadBuffer& b) { Put<float>(b, c_player_position, 1.0e9f); }},
		{"player angle", [](SaveLoadBuffer& b) { Put<float>(b, c_player_angle, -7.0f); }},
		{"living player at -2147483632 health", [](SaveLoadBuffer& b) { Put<int32_t>(b, c_player_health, -2147483632); }},
		{"living player without health", [](SaveLoadBuffer& b) { Put<int32_t>(b, c_player_health, 0); }},
		{"player above the most health", [](SaveLoadBuffer& b) { Put<int32_t>(b, c_player_health, Player::c_max_health + 1); }},
		{"dead player above the most health",
			[](SaveLoadBuffer& b)
			{
				Put<uint32_t>(b, c_life_state, uint32_t(Player::LifeState::Dead));
				Put<int32_t>(b, c_player_health, 100000);
			}},
		{"armor 0x7FFFFFF0", [](SaveLoadBuffer& b) { Put<int32_t>(b, c_armor, 0x7FFFFFF0); }},
		{"negative armor", [](SaveLoadBuffer& b) { Put<int32_t>(b, c_armor, -1); }},
		{"ammunition above its cap", [](SaveLoadBuffer& b) { Put<uint8_t>(b, c_ammo + 2 * 3, 101); }},
		{"acceleration 1e38", [](SaveLoadBuffer& b) { Put<float>(b, c_acceleration, 1.0e38f); }},
		{"negative acceleration", [](SaveLoadBuffer& b) { Put<float>(b, c_acceleration, -0.1f); }},
		{"player rising too fast", [](SaveLoadBuffer& b) { Put<float>(b, c_velocity + 8, 6.0f); }},
		{"player racing", [](SaveLoadBuffer& b) { Put<float>(b, c_velocity, 1.0e30f); }},
		{"view pitch", [](SaveLoadBuffer& b) { Put<float>(b, c_view_pitch, 100.0f); }},
	};
	// Every patch works on a fresh copy of good_, so the damages never combine.
	for (const Damage& damage : damages)
	{
		SaveLoadBuffer broken = good_;
		damage.apply(broken);
		// Cleared so the last line checked below belongs to this load only.
		log_.clear();
		EXPECT_FALSE(Load(broken, now_)->IsRestoredOk()) << damage.what;
		ASSERT_FALSE(log_.empty()) << damage.what;
		// find returning 0 means the last logged line begins with that text.
		EXPECT_EQ(0u, log_.back().find("Error, save")) << damage.what << ": " << log_.back();
	}
}

// The edges of what a game makes still load.
TEST_F(MapDamagedSaveTest, ValuesAGameCanReachAreKept)
{
	ExpectOffsetsFit();
	using namespace Offsets;
	// Values at the edges of what play can produce; each must load and save back to the same
	// bytes.
	const Damage reachable[] = {
		{"dying player below 0 health",
			[](SaveLoadBuffer& b)
			{
				Put<uint32_t>(b, c_life_state, uint32_t(Player::LifeState::Dying));
				Put<int32_t>(b, c_player_health, -2147483000);
			}},
		{"dead player given the god mode",
			[](SaveLoadBuffer& b)
			{
				Put<uint32_t>(b, c_life_state, uint32_t(Player::LifeState::Dead));
				Put<int32_t>(b, c_player_health, Player::c_max_health);
			}},
		{"full player",
			[](SaveLoadBuffer& b)
			{
				Put<int32_t>(b, c_player_health, Player::c_max_health);
				Put<int32_t>(b, c_armor, Player::c_max_armor);
				Put<uint8_t>(b, c_ammo + 2 * 3, 100);
				Put<float>(b, c_acceleration, 1.0f);
				Put<float>(b, c_switch_stage, 1.0f);
				Put<float>(b, c_velocity + 8, -5.0f);
			}},
		{"dead monster torn apart",
			[](SaveLoadBuffer& b)
			{
				Put<uint32_t>(b, c_monster_ai_state, 6);
				Put<int32_t>(b, c_monster_health, -500);
			}},
		{"light sources", [](SaveLoadBuffer& b) { PutLightSources(b, {0, 7, 65535}); }},
		{"high ids", [](SaveLoadBuffer& b) { Put<uint16_t>(b, c_mine_id, 65535); Put<uint16_t>(b, c_player, 65535); }},
	};
	for (const Damage& values : reachable)
	{
		SaveLoadBuffer save = good_;
		values.apply(save);
		const auto restored = Load(save, now_);
		// On failure the last logged line, if any, shows why the load was refused.
		ASSERT_TRUE(restored->IsRestoredOk()) << values.what << ": " << (log_.empty() ? "" : log_.back());
		// An exact re-save means loading kept these values as they were instead of clamping or
		// rewriting them.
		EXPECT_TRUE(save == Save(*restored, now_)) << values.what;
	}
}

// A listener that never produces a client, so the server runs with no connections.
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
		// The server reads time only through this clock, so time advances only when Run moves
		// clock_.
		Time::SetClock([this] { return clock_; });
		const std::vector<uint8_t> archive = SampleData::BuildArchive();
		// The archive is written to the working directory under the name the Vfs opens next.
		std::FILE* file = std::fopen("DRK.BIN", "wb");
		ASSERT_NE(nullptr, file);
		std::fwrite(archive.data(), 1, archive.size(), file);
		std::fclose(file);
		auto vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
		resources_ = LoadGameResources(vfs);
		map_loader_ = std::make_shared<MapLoader>(vfs);
		// Set after the resources load, so lines logged while loading them are not captured.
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

	// Each loop first moves clock_ forward a fixed step, then lets the server run one loop at the
	// new time.
	void Run(Server& server, int loops)
	{
		for (int i = 0; i < loops; ++i)
		{
			clock_ += Time::FromInternalRepresentation(250);
			server.Loop(false);
		}
	}

	// Matches whole lines only, not prefixes.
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

	// Offsets into the server save: the map save's fields come after the server's own header.
	const size_t c_difficulty = 8; // after game mode and map number
	const size_t c_walls_count = 12 + 4; // after the difficulty and the random state
	const std::pair<std::string, std::function<void(SaveLoadBuffer&)>> damages[] = {
		{"cut at 4", [](SaveLoadBuffer& b) { b.resize(4); }},
		{"cut at 30", [](SaveLoadBuffer& b) { b.resize(30); }},
		{"cut in the middle", [](SaveLoadBuffer& b) { b.resize(b.size() / 2); }},
		{"cut at the end", [](SaveLoadBuffer& b) { b.pop_back(); }},
		{"huge walls count", [=](SaveLoadBuffer& b) { Put<uint32_t>(b, c_walls_count, 0xFFFFFFFFu); }},
		// Restarting the level takes the difficulty again: only easy, normal or hard.
		{"no difficulty", [=](SaveLoadBuffer& b) { Put<uint32_t>(b, c_difficulty, 0); }},
		{"two difficulties", [=](SaveLoadBuffer& b) { Put<uint32_t>(b, c_difficulty, c_difficulty_easy | c_difficulty_hard); }},
		{"deathmatch placement as difficulty", [=](SaveLoadBuffer& b) { Put<uint32_t>(b, c_difficulty, c_deathmatch_placement_flag); }},
		{"difficulty far out", [=](SaveLoadBuffer& b) { Put<uint32_t>(b, c_difficulty, 0x80000002u); }},
	};
	// Confirms the offset before patching, so the difficulty damages below change the field they
	// name.
	ASSERT_EQ(c_difficulty_normal, Get<uint32_t>(save, c_difficulty));
	for (const auto& [what, damage] : damages)
	{
		SaveLoadBuffer broken = save;
		damage(broken);
		log_.clear();
		// Load reads from position and moves it on; the slot test checks it ends at the buffer's
		// size after a full load.
		uint32_t position = 0;
		EXPECT_FALSE(server->Load(broken, position)) << what;
		EXPECT_TRUE(Logged("Loading failed")) << what;
		// A refused load must leave the server on the same map object, not a partly restored one.
		EXPECT_EQ(map, server->GetMap()) << what << ": the running game goes on";
	}
	EXPECT_EQ(c_difficulty_normal, server->GetMap()->GetDifficulty());
}

TEST_F(ServerSaveTest, EveryOneOfTheTenSlotsSavesAndLoadsTheGame)
{
	// The slot save directory must exist before SaveData writes into it.
	CreateSlotSavesDir();
	const auto server = MakeServer();
	ASSERT_TRUE(server->ChangeMap(1, c_difficulty_hard, GameMode::SinglePlayer, false));
	for (unsigned slot = 0; slot < c_save_slots; ++slot)
	{
		// More loops before each slot, so every slot saves a different moment of the game.
		Run(*server, 7);
		SaveLoadBuffer save;
		server->Save(save);
		char file_name[64];
		GetSaveFileNameForSlot(slot, file_name, sizeof(file_name));
		SaveComment comment{};
		// snprintf always terminates, so the comment text is cut to fit the array.
		std::snprintf(comment.data(), comment.size(), "slot %u", slot);
		ASSERT_TRUE(SaveData(file_name, comment, save)) << slot;

		SaveLoadBuffer loaded;
		ASSERT_TRUE(LoadData(file_name, loaded)) << slot;
		const auto restored = MakeServer();
		uint32_t position = 0;
		ASSERT_TRUE(restored->Load(loaded, position)) << slot;
		// A full load consumes every byte of the file's data, leaving nothing unread.
		EXPECT_EQ(loaded.size(), position);
		EXPECT_EQ(1u, restored->GetMap()->GetMapData().number);
		EXPECT_EQ(c_difficulty_hard, restored->GetMap()->GetDifficulty());
		SaveLoadBuffer again;
		restored->Save(again);
		// The restored server must save the exact bytes written to the slot.
		EXPECT_TRUE(save == again) << "slot " << slot;
	}
}

} // namespace
} // namespace Varkhold
