/*
 * Exercises the server Map through its public calls. Each test fills a shared MapData and builds a
 * Map over it for a game mode and difficulty. It then spawns players, ticks time or sends
 * messages, and checks positions, placements, actor ids and the bytes sent. RecordingConnection
 * captures what a MessageSender writes, split by channel, and MessageIdsOf walks those bytes by
 * each message's fixed size. PlayerInMapTest adds a map with one spawned player and a clock
 * advanced in internal time units, which drives weapon, armor, power-up and collision behaviour
 * through Map::Tick. Placements are added before Build, and a test that needs more rebuilds the
 * map.
 */
#include "server/map.h"

#include "common/log.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "net/message_sender.h"
#include "test_map_data.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

// Keeps what a map sends to one client.
struct RecordingConnection final : IConnection
{
	// Each channel gets its own buffer, appended in send order, so a test can check reliable and
	// unreliable traffic apart.
	std::vector<uint8_t> reliable, unreliable;
	void SendReliablePacket(const uint8_t* data, unsigned size) override { reliable.insert(reliable.end(), data, data + size); }
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override { unreliable.insert(unreliable.end(), data, data + size); }
	// Reads yield nothing: the map under test only sends.
	unsigned ReadRealiableData(uint8_t*, unsigned) override { return 0; }
	unsigned ReadUnrealiableData(uint8_t*, unsigned) override { return 0; }
	void Disconnect() override {}
	bool IsDisconnected() const override { return false; }
	std::string TextAddress() const override { return "recording"; }
};

// Lists the message ids in a byte stream by stepping from each id to the next with
// c_message_sizes, so the bytes must hold whole messages that begin at offset zero.
std::vector<uint8_t> MessageIdsOf(const std::vector<uint8_t>& bytes)
{
	std::vector<uint8_t> ids;
	for (size_t offset = 0; offset < bytes.size(); offset += c_message_sizes[bytes[offset]])
		ids.push_back(bytes[offset]);
	return ids;
}

class MapTest : public ::testing::Test
{
protected:
	// The map is built from map_data_ as it stands at this call, with start time 1 s and an empty
	// end callback; the difficulty defaults to normal.
	std::unique_ptr<Map> Build(GameMode mode, uint32_t difficulty = c_difficulty_normal)
	{
		return std::make_unique<Map>(difficulty, mode, map_data_, resources_, Time::FromSeconds(1), Map::MapEndCallback());
	}

	PlayerPtr NewPlayer() { return std::make_shared<Player>(resources_, Time::FromSeconds(1)); }

	// Shared pointers let a test add placements after the fixture is made; a map built afterwards
	// sees them.
	std::shared_ptr<MapData> map_data_ = MakeEmptyMapData();
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
};

TEST_F(MapTest, WithoutSpawnPointsPlayersStartAtZeroZeroFour)
{
	auto map = Build(GameMode::SinglePlayer);
	const PlayerPtr player = NewPlayer();
	EXPECT_EQ(2, map->SpawnPlayer(player)) << "the first actor id is 2";
	// With no starts the spawn falls back to (0, 0, 4), while the starts in the tests below put
	// players at z 0.
	EXPECT_EQ(Vec3(0.0f, 0.0f, 4.0f), player->Position());
}

TEST_F(MapTest, SingleAndCooperativeStartAtTheLowestNumber)
{
	// Among start numbers 3, 1 and 1 the lowest is 1, and of the two starts with it the first
	// added, at 20.5 with angle pi, is taken each time.
	AddSpawn(*map_data_, 10.5f, 10.5f, 3);
	AddSpawn(*map_data_, 20.5f, 20.5f, 1, c_pi);
	AddSpawn(*map_data_, 30.5f, 30.5f, 1);
	for (const GameMode mode : {GameMode::SinglePlayer, GameMode::Cooperative})
	{
		auto map = Build(mode);
		// Three spawns in a row show that these modes don't rotate: every player gets the same
		// start.
		for (int i = 0; i < 3; ++i)
		{
			const PlayerPtr player = NewPlayer();
			map->SpawnPlayer(player);
			EXPECT_EQ(Vec3(20.5f, 20.5f, 0.0f), player->Position()) << "the first of the lowest";
			EXPECT_FLOAT_EQ(c_pi, player->Angle());
		}
	}
}

TEST_F(MapTest, DeathmatchRotatesThroughSpawnNumbers)
{
	// Starts are numbered 1, 0 and 5. Trace of the expected list: the first spawn takes number 0
	// (20.5), the next number 1 (10.5), and the third number 2, which has no start and gives the
	// fallback (0, 0, 4). The fourth and fifth begin again at 0 and 1, so the start numbered 5
	// isn't reached in these five spawns.
	AddSpawn(*map_data_, 10.5f, 10.5f, 1);
	AddSpawn(*map_data_, 20.5f, 20.5f, 0);
	AddSpawn(*map_data_, 30.5f, 30.5f, 5); // no start has number 2
	auto map = Build(GameMode::Deathmatch);
	const Vec3 expected[] = {
		{20.5f, 20.5f, 0.0f}, {10.5f, 10.5f, 0.0f}, {0.0f, 0.0f, 4.0f}, {20.5f, 20.5f, 0.0f}, {10.5f, 10.5f, 0.0f}};
	for (const Vec3& position : expected)
	{
		const PlayerPtr player = NewPlayer();
		map->SpawnPlayer(player);
		EXPECT_EQ(position, player->Position());
	}
}

TEST_F(MapTest, SpawnStandsOnLowModels)
{
	// A step model under the start lifts the spawned player onto its top, which the test expects
	// at z 0.3.
	AddModel(*map_data_, 10.5f, 10.5f, c_model_step);
	AddSpawn(*map_data_, 10.5f, 10.5f, 0);
	auto map = Build(GameMode::SinglePlayer);
	const PlayerPtr player = NewPlayer();
	map->SpawnPlayer(player);
	EXPECT_FLOAT_EQ(0.3f, player->Position().z);
}

TEST_F(MapTest, DifficultyAndDeathmatchFilterPlacements)
{
	// Placements carry difficulty flags: the first matches easy or normal, the second hard only,
	// the third only the deathmatch flag.
	AddMonster(*map_data_, 5.5f, 5.5f, 1, c_difficulty_easy | c_difficulty_normal);
	AddMonster(*map_data_, 6.5f, 5.5f, 1, c_difficulty_hard);
	AddMonster(*map_data_, 7.5f, 5.5f, 1, c_deathmatch_placement_flag);
	map_data_->items.push_back({3.5f, 3.5f, 0.0f, c_item_armor, c_difficulty_normal});
	map_data_->items.push_back({4.5f, 3.5f, 0.0f, c_item_armor, c_deathmatch_placement_flag});
	AddModel(*map_data_, 8.5f, 8.5f, c_model_column, c_difficulty_hard);

	auto normal = Build(GameMode::SinglePlayer);
	// At normal single player only the first monster remains, and it gets id 2, the first actor
	// id.
	EXPECT_EQ(1u, normal->GetMonsters().size());
	EXPECT_EQ(2, normal->GetMonsters().begin()->first);
	EXPECT_TRUE(normal->GetItems()[0].enabled);
	EXPECT_FALSE(normal->GetItems()[1].enabled);
	// A model whose flags don't match stays in the list with the invalid model id, so indices into
	// GetStaticModels are unchanged.
	EXPECT_EQ(MapStaticModel::c_invalid_model_id, normal->GetStaticModels()[0].model_id);

	auto deathmatch = Build(GameMode::Deathmatch);
	EXPECT_TRUE(deathmatch->GetMonsters().empty()) << "no monsters in deathmatch";
	EXPECT_TRUE(deathmatch->GetItems()[1].enabled) << "deathmatch-only items appear";
	EXPECT_EQ(c_difficulty_normal, deathmatch->GetDifficulty()) << "the stored flags never hold the deathmatch bit";

	// Cooperative at hard keeps only the hard monster and shows the hard-only column model.
	auto hard = Build(GameMode::Cooperative, c_difficulty_hard);
	EXPECT_EQ(1u, hard->GetMonsters().size());
	EXPECT_EQ(c_model_column, hard->GetStaticModels()[0].model_id);
}

TEST_F(MapTest, UnknownMonsterTypeIsSkippedAndLogged)
{
	// The listener collects every line logged while the map is built, so the warning can be
	// counted.
	std::vector<std::string> log;
	Log::SetLogListener([&](std::string line) { log.push_back(std::move(line)); });
	// Type 200 is unknown to the test resources, so only the type-1 monster is placed.
	AddMonster(*map_data_, 5.5f, 5.5f, 200);
	AddMonster(*map_data_, 6.5f, 5.5f, 1);
	auto map = Build(GameMode::SinglePlayer);
	EXPECT_EQ(1u, map->GetMonsters().size());
	EXPECT_EQ(1, std::count(log.begin(), log.end(), "Warning, unknown monster type 200 skipped"));
}

TEST_F(MapTest, ActorIdsNeverReuseLiveIdsOrZeroAndOne)
{
	AddMonster(*map_data_, 5.5f, 5.5f, 1);
	auto map = Build(GameMode::SinglePlayer);
	// The monster's id and the first player's id stay taken for the whole loop below.
	const uint16_t monster_id = map->GetMonsters().begin()->first;
	const PlayerPtr player = NewPlayer();
	const uint16_t player_id = map->SpawnPlayer(player);

	// Go around the 16-bit counter once.
	for (uint32_t i = 0; i < 70000; ++i)
	{
		// 70000 spawns exceed the 65536 values of a 16-bit counter, so the ids wrap; each new id
		// must still skip 0, 1 and both live ids.
		const uint16_t id = map->SpawnPlayer(NewPlayer());
		ASSERT_TRUE(id >= 2 && id != monster_id && id != player_id) << id;
		// Despawning at once frees the id, so only the two first actors stay live.
		map->DespawnPlayer(id);
		// Clearing the queued update events every 1000 rounds keeps the loop's birth and death
		// events from piling up.
		if (i % 1000 == 0)
			map->ClearUpdateEvents();
	}
	EXPECT_EQ(player, map->GetPlayers().at(player_id));
	// The monster and the kept player make two entries, so GetMonsters holds players as well as
	// monsters.
	EXPECT_EQ(2u, map->GetMonsters().size());
}

TEST_F(MapTest, DespawnOfAnUnknownIdChangesNothing)
{
	auto map = Build(GameMode::SinglePlayer);
	// The construction's events are dropped first, so any reliable byte later could only come from
	// the unknown id.
	map->ClearUpdateEvents();
	map->DespawnPlayer(1234);
	auto connection = std::make_shared<RecordingConnection>();
	MessageSender sender(connection);
	// Processing the position of an id that isn't a spawned player must not send anything either.
	map->ProcessPlayerPosition(Time::FromSeconds(2), 1234, sender);
	map->SendUpdateMessages(sender);
	EXPECT_TRUE(connection->reliable.empty()) << "no MonsterDeath";
}

TEST_F(MapTest, JoinStateAndEventsInOrder)
{
	AddMonster(*map_data_, 5.5f, 5.5f, 1);
	auto map = Build(GameMode::SinglePlayer);
	const PlayerPtr player = NewPlayer();
	const uint16_t id = map->SpawnPlayer(player);

	auto connection = std::make_shared<RecordingConnection>();
	MessageSender sender(connection);
	map->SendMessagesForNewlyConnectedPlayer(sender);
	// A new connection gets one birth per live actor, the monster's and then the player's.
	EXPECT_EQ((std::vector<uint8_t>{29, 29}), MessageIdsOf(connection->reliable));
	Messages::MonsterBirth birth;
	// Offset 21 skips the first message, so this copies the second birth, the player's, whose id
	// must match the one SpawnPlayer returned.
	std::memcpy(&birth, connection->reliable.data() + 21, sizeof(birth));
	EXPECT_EQ(id, uint16_t(birth.monster_id));
	EXPECT_EQ(id, uint16_t(birth.initial_state.monster_id));
	EXPECT_EQ(uint8_t(MessageId::MonsterState), uint8_t(birth.initial_state.id));
	EXPECT_EQ(85, int(birth.initial_state.body_parts_mask)) << "all parts present: 64 | 1 | 4 | 16";

	// The births queued at construction and spawn go out with the next update, then are gone.
	connection->reliable.clear();
	// Flush pushes what the sender still holds to the connection before the bytes are read.
	map->SendUpdateMessages(sender);
	sender.Flush();
	EXPECT_EQ((std::vector<uint8_t>{29, 29}), MessageIdsOf(connection->reliable));
	EXPECT_EQ((std::vector<uint8_t>{2, 2}), MessageIdsOf(connection->unreliable)) << "one MonsterState per actor";
	// After ClearUpdateEvents the same call sends no births again.
	map->ClearUpdateEvents();
	connection->reliable.clear();
	map->SendUpdateMessages(sender);
	EXPECT_TRUE(connection->reliable.empty());
}

class PlayerInMapTest : public MapTest
{
protected:
	// Each test starts with one start at (10.5, 10.5), a single-player map and a spawned player
	// whose id is kept in id_.
	void SetUp() override
	{
		AddSpawn(*map_data_, 10.5f, 10.5f, 0);
		map_ = Build(GameMode::SinglePlayer);
		player_ = NewPlayer();
		id_ = map_->SpawnPlayer(player_);
	}

	// Advances now_ and ticks the map count times by units each; 250 units are 0.025 s, so
	// Step(20) covers 0.5 s.
	void Step(int count = 1, int64_t units = 250)
	{
		for (int i = 0; i < count; ++i)
		{
			now_ += Time::FromInternalRepresentation(units);
			map_->Tick(now_, Time::FromInternalRepresentation(units));
		}
	}

	// Hands the player a move message with only the flags and the weapon index set, as a client
	// input would.
	void Press(uint8_t flags, uint8_t weapon = 0)
	{
		Messages::PlayerMove move;
		move.flags = flags;
		move.weapon_index = weapon;
		player_->ProcessMoveMessage(move);
	}

	std::unique_ptr<Map> map_;
	PlayerPtr player_;
	uint16_t id_ = 0;
	Time now_ = Time::FromSeconds(1);
};

TEST_F(PlayerInMapTest, RaisesTheFirstWeaponIn035Seconds)
{
	Step(13, 250); // 0.325 s
	EXPECT_EQ(Player::WeaponState::Switching, player_->GetWeaponState());
	// Two more steps reach 0.375 s, past the 0.35 s raise, and the switch stage reads 1.
	Step(2, 250);
	EXPECT_EQ(Player::WeaponState::Ready, player_->GetWeaponState());
	EXPECT_EQ(1.0f, player_->WeaponSwitchStage());
}

TEST_F(PlayerInMapTest, FistFiresWithoutAmmunitionAndMinesArePlanted)
{
	// Half a second of ticks lets the first weapon finish rising before the shot.
	Step(20);
	Press(Messages::PlayerMove::c_flag_shoot);
	Step();
	// The fist's shot exists for one tick as an entry in GetRockets.
	EXPECT_EQ(1u, map_->GetRockets().size());
	EXPECT_EQ(Player::WeaponState::Firing, player_->GetWeaponState());
	EXPECT_EQ(100, player_->Ammo(0)) << "the fist uses no ammunition";
	Step(4);
	EXPECT_TRUE(map_->GetRockets().empty()) << "the fist's shot is traced in the next tick; reloading for 0.5 s";

	// Switch to the mines: lower, take, raise; a mine needs ammunition.
	Press(0, Player::c_mine_weapon);
	// 60 steps are 1.5 s, enough to lower the fist, change and raise the mine weapon.
	Step(60);
	EXPECT_EQ(Player::c_mine_weapon, player_->CurrentWeapon());
	Press(Messages::PlayerMove::c_flag_shoot, Player::c_mine_weapon);
	Step();
	EXPECT_TRUE(map_->GetMines().empty()) << "no mines carried";
	// The shoot flag is still held, so once ammunition arrives the next tick plants a mine where
	// the player stands.
	player_->GiveAmmo();
	Step();
	ASSERT_EQ(1u, map_->GetMines().size());
	EXPECT_EQ(99, player_->Ammo(Player::c_mine_weapon));
	EXPECT_EQ(player_->Position().xy(), map_->GetMines()[0].pos.xy());
}

TEST_F(PlayerInMapTest, ArmorTakesThreeQuartersAndGodModeAll)
{
	player_->GiveArmor();
	player_->TryPickUpItem(c_item_big_armor, now_); // refused: already 200
	EXPECT_EQ(200, player_->Armor());

	Player fresh(resources_, now_);
	// Worked split: 40 points fall as 30 on armor and 10 on health, so health goes from 100 to 90
	// and armor ends at 60.
	fresh.TryPickUpItem(c_item_armor, now_);
	fresh.Hit(40, Vec2(), 0, *map_, id_, now_);
	EXPECT_EQ(90, fresh.Health());
	EXPECT_EQ(60, fresh.Armor());

	// The test expects both values to stay at 200 under a 500-point hit in god mode.
	player_->SetGodMode(true);
	player_->Hit(500, Vec2(), 0, *map_, id_, now_);
	EXPECT_EQ(200, player_->Health());
	EXPECT_EQ(200, player_->Armor());
	player_->SetGodMode(false);
	// Without god mode 1000 points kill, and the player enters the dying state.
	player_->Hit(1000, Vec2(1.0f, 0.0f), 0, *map_, id_, now_);
	EXPECT_EQ(Player::LifeState::Dying, player_->GetLifeState());
}

TEST_F(PlayerInMapTest, HitsPushButNotBeyondTheSpeedCap)
{
	// A 200-point hit along (0, 3) sets the y velocity to 200 / 12, about 16.67, so the push
	// follows the direction's sense, not its length.
	player_->Hit(200, Vec2(0.0f, 3.0f), 0, *map_, id_, now_);
	EXPECT_NEAR(200.0f / 12.0f, player_->Velocity().y, 1e-4f);
	// One tick brings the horizontal speed down to at most 15.
	Step();
	EXPECT_LE(player_->Velocity().xy().Length(), 15.0f + 1e-4f);
}

TEST_F(PlayerInMapTest, DyingEndsDeadAndTheDeadCollectNothing)
{
	Step(20);
	player_->Hit(1000, Vec2(), 0, *map_, id_, now_);
	EXPECT_FALSE(player_->IsFullyDead());
	Step(30); // the dying animation has 10 frames at 20 per second
	EXPECT_TRUE(player_->IsFullyDead());
	Messages::MonsterState state;
	player_->BuildMonsterStateMessage(state);
	// Once fully dead, the state message carries the dead flag, and pickups of items and backpacks
	// are refused.
	EXPECT_EQ(Messages::MonsterState::c_flag_dead, state.flags & Messages::MonsterState::c_flag_dead);
	EXPECT_FALSE(player_->TryPickUpItem(c_item_small_health, now_));
	EXPECT_FALSE(player_->TryPickUpBackpack(MapBackpack()));
}

TEST_F(PlayerInMapTest, InvisibilityBlinksAfterThirtySecondsAndEndsAfterForty)
{
	ASSERT_TRUE(player_->TryPickUpItem(c_item_invisibility, now_));
	Step();
	EXPECT_TRUE(player_->IsInvisible());
	Messages::PlayerState state;
	player_->BuildPlayerStateMessage(state);
	EXPECT_EQ(1, int(state.invisibility_shown));

	// Together with the first 250-unit step this makes 300000 units since pickup, 30 s, where
	// blinking begins.
	Step(1, 300000 - 250); // t = 30.0 s
	player_->BuildPlayerStateMessage(state);
	EXPECT_EQ(0, int(state.invisibility_shown)) << "blinking: off at 30.0";
	Step(1, 5000); // 30.5 s
	player_->BuildPlayerStateMessage(state);
	EXPECT_EQ(1, int(state.invisibility_shown)) << "blinking: on at 30.5";

	// A second power-up adds 40 s.
	ASSERT_TRUE(player_->TryPickUpItem(c_item_invisibility, now_));
	// At 40.5 s the first 40 s are over, yet the second pickup keeps the player invisible; it runs
	// out before 80.5 s.
	Step(1, 100000); // 40.5 s
	EXPECT_TRUE(player_->IsInvisible());
	Step(1, 400000); // 80.5 s
	EXPECT_FALSE(player_->IsInvisible());
}

TEST_F(PlayerInMapTest, SpreadShotsRecoilAndSounds)
{
	// Three shots per fire for the recoil weapon must give three rockets from one trigger pull and
	// use one unit of ammunition.
	resources_->weapons_description[Player::c_recoil_weapon].shots_per_fire = 3;
	player_->GiveWeapons();
	Press(0, Player::c_recoil_weapon);
	Step(60);
	ASSERT_EQ(Player::c_recoil_weapon, player_->CurrentWeapon());
	// The switch's events are cleared, so the sounds read below come only from the jump and the
	// shot.
	map_->ClearUpdateEvents();

	Press(Messages::PlayerMove::c_flag_shoot | Messages::PlayerMove::c_flag_jump, Player::c_recoil_weapon);
	Step();
	const std::vector<MapRocket>& rockets = map_->GetRockets();
	ASSERT_EQ(3u, rockets.size());
	EXPECT_NE(rockets[0].normalized_direction, rockets[1].normalized_direction) << "spread";
	for (const MapRocket& rocket : rockets)
		EXPECT_NEAR(1.0f, rocket.normalized_direction.Length(), 1e-5f);
	EXPECT_LT(player_->Velocity().y, -5.0f) << "pushed back against the view (+y at yaw 0)";
	EXPECT_EQ(99, player_->Ammo(Player::c_recoil_weapon));

	auto connection = std::make_shared<RecordingConnection>();
	MessageSender sender(connection);
	map_->SendUpdateMessages(sender);
	sender.Flush();
	std::vector<int> linked_sounds;
	// Walks the unreliable stream by message size and takes the byte at offset 3 of each
	// MonsterLinkedSound as its sound id.
	for (size_t offset = 0; offset < connection->unreliable.size(); offset += c_message_sizes[connection->unreliable[offset]])
		if (connection->unreliable[offset] == uint8_t(MessageId::MonsterLinkedSound))
			linked_sounds.push_back(connection->unreliable[offset + 3]);
	EXPECT_EQ((std::vector<int>{12, 21 + int(Player::c_recoil_weapon)}), linked_sounds) << "jump, then the shot";
}

TEST_F(PlayerInMapTest, PlayersArePushedOutOfMonsters)
{
	// The fixture's map was built before this monster was added, so the map is rebuilt and the
	// player spawned again 0.1 away from it.
	AddMonster(*map_data_, 10.5f, 10.6f, 1);
	map_ = Build(GameMode::SinglePlayer);
	id_ = map_->SpawnPlayer(player_);
	const Vec3 monster_before = map_->GetMonsters().begin()->second->Position();
	Step();
	const Vec3 monster_after = map_->GetMonsters().begin()->second->Position();
	EXPECT_NEAR(monster_before.x, monster_after.x, 1e-6f);
	EXPECT_NEAR(monster_before.y, monster_after.y, 1e-6f) << "the player gives way";
	// After one tick the player stands exactly the monster's 0.3 radius plus the player radius
	// away, while the monster hasn't moved.
	EXPECT_NEAR(0.3f + MonsterBase::c_player_radius, (player_->Position().xy() - monster_after.xy()).Length(), 1e-4f);
}

} // namespace
} // namespace Varkhold
