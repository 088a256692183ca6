/*
 * Drives Monster AI through a real Map. MakeMonsterResources gives monster types 1 to 21 the same
 * radius, speed and life, with models that differ only in death and pain animations, and
 * MonsterTest builds a level with its monsters placed first and one player. Each step ticks the
 * map and sends its queued events into one RecordingConnection, from which All picks messages of
 * one kind, such as sounds, rocket births, particles and body parts. Tests move the player, hit
 * monsters directly or make noise, then check the AI state, target, health, body-parts mask and
 * messages. Monster ids follow placement order from 2.
 */
#include "server/monster.h"

#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "net/message_sender.h"
#include "server/map.h"
#include "test_map_data.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

struct RecordingConnection final : IConnection
{
	std::vector<uint8_t> bytes; // both channels: the order within each is what counts here
	void SendReliablePacket(const uint8_t* data, unsigned size) override { bytes.insert(bytes.end(), data, data + size); }
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override { bytes.insert(bytes.end(), data, data + size); }
	unsigned ReadRealiableData(uint8_t*, unsigned) override { return 0; }
	unsigned ReadUnrealiableData(uint8_t*, unsigned) override { return 0; }
	void Disconnect() override {}
	bool IsDisconnected() const override { return false; }
	std::string TextAddress() const override { return "recording"; }
};

// Walks whole messages by their sizes and copies each one of Record's kind; the bytes must start
// at a message boundary.
template <typename Record>
std::vector<Record> All(const std::vector<uint8_t>& bytes)
{
	std::vector<Record> records;
	for (size_t offset = 0; offset < bytes.size(); offset += c_message_sizes[bytes[offset]])
		if (bytes[offset] == uint8_t(Record::c_id))
		{
			Record record;
			std::memcpy(&record, bytes.data() + offset, sizeof(Record));
			records.push_back(record);
		}
	return records;
}

// Monster types of the fixture.
constexpr uint8_t c_fighter = 2;     // every animation, melee only
constexpr uint8_t c_shooter = 3;     // two shot points, fires rocket type 1; drops ammunition
constexpr uint8_t c_no_death = 8;    // no death animation
constexpr uint8_t c_part_loser = 9;  // pain only by losing parts; hurt only by the world
constexpr uint8_t c_types_count = 22;

constexpr int32_t c_life = 60;
constexpr int32_t c_melee_damage = 10;

// Each triple is an animation id, its first frame and its frame count; 84 frames cover the last
// animation, 76 + 8.
Model MonsterModel(bool death, bool plain_pain)
{
	Model model;
	// Animation ids, first frames and frame counts.
	model.animations = {{2, 0, 4}, {0, 4, 8}, {4, 12, 6}, {5, 18, 10}, {6, 28, 6}, {7, 34, 6}, {8, 40, 6},
		{11, 50, 4}, {12, 54, 4}, {13, 58, 4}, {15, 62, 6}};
	if (plain_pain)
		model.animations.push_back({9, 46, 4});
	if (death)
		model.animations.insert(model.animations.end(), {{16, 68, 8}, {17, 76, 8}});
	model.frames_count = 84;
	model.z_min = 0.0f;
	model.z_max = 1.0f;
	return model;
}

std::shared_ptr<GameResources> MakeMonsterResources()
{
	auto resources = MakeTestResources();
	// Types 1 to 21 are overwritten alike below; resize keeps whatever MakeTestResources set for
	// type 0.
	resources->monsters_description.resize(c_types_count);
	resources->monsters_models.resize(c_types_count);
	for (uint8_t type = 1; type < c_types_count; ++type)
	{
		MonsterDescription& description = resources->monsters_description[type];
		description = {};
		description.radius = 0.3f;
		description.attack_radius = 0.5f;
		description.speed = 10;
		description.rotation_speed = 3;
		description.life = c_life;
		description.extra_param0 = c_melee_damage;
		// Only the shooter gets rocket type 1; the rest get -1, and the part-loser test sets 1
		// later.
		description.remote_attack_rocket = type == c_shooter ? 1 : -1;
		// Every type has death animations except c_no_death, and the plain pain animation except
		// c_part_loser.
		resources->monsters_models[type] = MonsterModel(type != c_no_death, type != c_part_loser);
	}
	return resources;
}

class MonsterTest : public ::testing::Test
{
protected:
	// Builds the level with its monsters and one player, and takes the construction's events.
	void Build(const Vec3& player_position)
	{
		// The map is built with the monsters already in map_data_; the player is placed after
		// spawning, so its position overrides the start.
		map_ = std::make_unique<Map>(c_difficulty_normal, GameMode::SinglePlayer, map_data_, resources_, now_, Map::MapEndCallback());
		player_ = std::make_shared<Player>(resources_, now_);
		player_id_ = map_->SpawnPlayer(player_);
		player_->SetPosition(player_position);
		// The construction's births go into connection_ here, so tests that count messages clear
		// it first.
		TakeEvents();
	}

	void AddMonster(float x, float y, uint8_t type, float angle = 0.0f)
	{
		ServerTest::AddMonster(*map_data_, x, y, type);
		// The angle is set on the placement just added.
		map_data_->monsters.back().angle = angle;
	}

	// Monster ids are given in placement order from 2 on.
	Monster& MonsterAt(uint16_t id) { return dynamic_cast<Monster&>(*map_->GetMonsters().at(id)); }

	// The default step is 250 units, 0.025 s.
	void Step(int count = 1, int64_t units = 250)
	{
		for (int i = 0; i < count; ++i)
		{
			now_ += Time::FromInternalRepresentation(units);
			map_->Tick(now_, Time::FromInternalRepresentation(units));
			TakeEvents();
		}
	}

	// Everything the map would send after the last step goes into events_.
	void TakeEvents()
	{
		map_->SendUpdateMessages(sender_);
		sender_.Flush();
		map_->ClearUpdateEvents();
	}

	std::vector<int> MonsterSounds(uint16_t id) const
	{
		std::vector<int> sounds;
		for (const Messages::MonsterSound& sound : All<Messages::MonsterSound>(connection_->bytes))
			if (sound.monster_id == id)
				sounds.push_back(sound.monster_sound_id);
		return sounds;
	}

	Messages::MonsterState StateOf(uint16_t id)
	{
		Messages::MonsterState state;
		MonsterAt(id).BuildMonsterStateMessage(state);
		return state;
	}

	void ClearEvents() { connection_->bytes.clear(); }

	std::shared_ptr<MapData> map_data_ = MakeEmptyMapData();
	std::shared_ptr<GameResources> resources_ = MakeMonsterResources();
	Time now_ = Time::FromSeconds(1);
	std::unique_ptr<Map> map_;
	PlayerPtr player_;
	uint16_t player_id_ = 0;
	// Declared before sender_, so the sender is built from an existing connection.
	std::shared_ptr<RecordingConnection> connection_ = std::make_shared<RecordingConnection>();
	MessageSender sender_{connection_};
};

TEST_F(MonsterTest, IdleSeesOnlyVisiblePlayersInFrontThenFollowsAnywhere)
{
	AddMonster(10.5f, 10.5f, c_fighter);
	// The monster faces +x at angle 0, so a player at a smaller x stands behind it.
	Build(Vec3(7.5f, 10.5f, 0.0f)); // behind
	Step(4);
	EXPECT_EQ(Monster::AiState::Idle, MonsterAt(2).GetAiState());

	player_->TryPickUpItem(c_item_invisibility, now_);
	player_->SetPosition(Vec3(13.5f, 11.5f, 0.0f)); // in front, but invisible
	Step(4);
	EXPECT_EQ(Monster::AiState::Idle, MonsterAt(2).GetAiState());

	// The direction (3, 2) from the monster is atan(2 / 3), about 33.7 degrees off its facing.
	player_->SetPosition(Vec3(13.5f, 12.5f, 0.0f)); // 34 degrees off
	Step();
	EXPECT_EQ(Monster::AiState::Idle, MonsterAt(2).GetAiState()) << "still invisible";

	// A fresh player has no invisibility, so the same spot is now seen; the invisible player is
	// despawned first.
	const PlayerPtr visible = std::make_shared<Player>(resources_, now_);
	map_->DespawnPlayer(player_id_);
	player_ = visible;
	player_id_ = map_->SpawnPlayer(player_);
	player_->SetPosition(Vec3(13.5f, 12.5f, 0.0f));
	// Older events are cleared, so only this step's sounds are counted.
	ClearEvents();
	Step();
	EXPECT_EQ(Monster::AiState::MoveToTarget, MonsterAt(2).GetAiState());
	EXPECT_EQ(player_id_, MonsterAt(2).GetTargetId());
	EXPECT_EQ(std::vector<int>{Monster::c_sound_alert}, MonsterSounds(2));

	// Behind it now: the monster keeps its target and turns around.
	player_->SetPosition(Vec3(4.5f, 10.5f, 0.0f));
	// 80 steps, 2 s, give the monster time to turn and walk after the player behind it.
	Step(80);
	EXPECT_EQ(player_id_, MonsterAt(2).GetTargetId());
	const Vec2 to_player = player_->Position().xy() - MonsterAt(2).Position().xy();
	EXPECT_NEAR(NormalizeAngle(std::atan2(to_player.y, to_player.x)), MonsterAt(2).Angle(), 0.05f) << "it faces the player";
	EXPECT_LT(MonsterAt(2).Position().x, 10.5f) << "it walks after the player";
}

TEST_F(MonsterTest, NoiseWakesOnlyFromSquareRootOfTenAwayAndInSight)
{
	// A solid wall along x = 15 blocks the second noise.
	AddStaticWall(*map_data_, 15.0f, 0.0f, 15.0f, 30.0f, c_texture_solid);
	AddMonster(10.5f, 10.5f, c_fighter, c_pi);
	Build(Vec3(40.5f, 40.5f, 0.0f));
	struct Case
	{
		Vec3 point;
		bool wakes;
	};
	const Case cases[] = {
		{Vec3(10.5f, 13.5f, 0.2f), false}, // squared distance 9
		{Vec3(18.5f, 10.5f, 0.2f), false}, // behind the wall
		{Vec3(10.5f, 13.7f, 0.2f), true},  // squared distance 10.24
	};
	// The cases run in order on one monster: the first two leave it idle, so the third is what
	// wakes it.
	for (const Case& c : cases)
	{
		MonsterAt(2).HearNoise(c.point, *map_, 2, now_);
		EXPECT_EQ(c.wakes, MonsterAt(2).GetAiState() == Monster::AiState::MoveToTarget) << c.point.x << " " << c.point.y;
	}
	EXPECT_TRUE(MonsterAt(2).HasTargetPosition());
	EXPECT_EQ(Vec3(10.5f, 13.7f, 0.2f), MonsterAt(2).GetTargetPosition());
	// Noise sets a target position without a target actor, so the target id stays 0.
	EXPECT_EQ(0, MonsterAt(2).GetTargetId());
}

TEST_F(MonsterTest, ImmunitiesByTypeAndOpponent)
{
	struct Case
	{
		uint8_t type;
		bool from_world;
		bool hurt;
	};
	const Case cases[] = {
		{1, false, true}, {1, true, true},
		{9, false, false}, {9, true, true},
		{18, false, false}, {18, true, true},
		{19, false, false}, {19, true, true},
		{20, false, false}, {20, true, false},
	};
	for (const Case& c : cases)
		AddMonster(5.5f + float(&c - cases), 5.5f, c.type);
	Build(Vec3(40.5f, 40.5f, 0.0f));
	for (uint16_t i = 0; i < std::size(cases); ++i)
	{
		const Case& c = cases[i];
		Monster& monster = MonsterAt(uint16_t(i + 2));
		// Opponent id 0 stands for the world; otherwise the player is the hitter.
		monster.Hit(5, Vec2(), c.from_world ? 0 : player_id_, *map_, uint16_t(i + 2), now_);
		EXPECT_EQ(c.hurt ? c_life - 5 : c_life, monster.Health()) << int(c.type) << (c.from_world ? " world" : " player");
	}
}

TEST_F(MonsterTest, DeathAnimationOrTornApart)
{
	AddMonster(5.5f, 5.5f, c_fighter);
	AddMonster(8.5f, 5.5f, c_fighter);
	AddMonster(11.5f, 5.5f, c_no_death);
	Build(Vec3(40.5f, 40.5f, 0.0f));

	// Exactly c_life brings health to 0, which starts the death animation and keeps the body
	// parts.
	MonsterAt(2).Hit(c_life, Vec2(), player_id_, *map_, 2, now_);
	EXPECT_EQ(Monster::AiState::DeathAnimation, MonsterAt(2).GetAiState());
	EXPECT_NE(0, StateOf(2).body_parts_mask);

	MonsterAt(3).Hit(c_life + 20, Vec2(), player_id_, *map_, 3, now_); // health -20
	EXPECT_EQ(Monster::AiState::Dead, MonsterAt(3).GetAiState());
	EXPECT_EQ(0, StateOf(3).body_parts_mask) << "torn apart although it has a death animation";
	EXPECT_TRUE(MonsterAt(3).IsFullyDead());

	MonsterAt(4).Hit(c_life, Vec2(), player_id_, *map_, 4, now_);
	EXPECT_EQ(0, StateOf(4).body_parts_mask) << "no death animation";

	// Clearing and then taking collects just the events of the three deaths.
	ClearEvents();
	TakeEvents();
	const auto particles = All<Messages::ParticleEffectBirth>(connection_->bytes);
	ASSERT_EQ(2u, particles.size());
	EXPECT_EQ(77, particles[0].effect);
	// 0.5 is half of the model's z_max of 1.0.
	EXPECT_NEAR(0.5f, MessagePositionToPosition(particles[0].position).z, 0.01f) << "the body's middle";
	const auto parts = All<Messages::MonsterPartBirth>(connection_->bytes);
	ASSERT_GE(parts.size(), 2u);
	EXPECT_EQ(2, parts.back().part_id) << "the head flies";
	EXPECT_NEAR(1.0f, MessagePositionToPosition(parts.back().position).z, 0.01f) << "from the top";
	for (uint16_t id : {2, 3, 4})
		EXPECT_EQ(std::vector<int>{Monster::c_sound_death}, MonsterSounds(id)) << id;

	// The dying finish their animation and stay on its last frame; hits do nothing more.
	Step(20);
	// 20 steps are 0.5 s, longer than the 8-frame death animation; the state then shows frame 7,
	// its last.
	EXPECT_EQ(Monster::AiState::Dead, MonsterAt(2).GetAiState());
	EXPECT_EQ(Messages::MonsterState::c_flag_dead, StateOf(2).flags);
	EXPECT_EQ(7, int(StateOf(2).animation_frame));
	const int32_t health = MonsterAt(2).Health();
	// A dead monster ignores further hits, so its health stays.
	MonsterAt(2).Hit(100, Vec2(), player_id_, *map_, 2, now_);
	EXPECT_EQ(health, MonsterAt(2).Health());
}

TEST_F(MonsterTest, BackpacksOfTheTypesThatCarryThem)
{
	struct Case
	{
		uint8_t type;
		uint8_t ammo1, ammo5, armor;
		bool keys;
	};
	const Case cases[] = {
		{1, 0, 0, 0, false},
		{3, 5, 0, 2, false},
		{6, 5, 0, 2, false},
		{7, 0, 3, 2, false},
		{9, 0, 0, 0, true},
		{18, 0, 0, 0, true},
		{19, 0, 0, 0, true},
	};
	for (const Case& c : cases)
	{
		// Each case builds a fresh map with a single monster, which is therefore id 2.
		map_data_->monsters.clear();
		AddMonster(20.5f, 20.5f, c.type);
		Build(Vec3(40.5f, 40.5f, 0.0f));
		// 1000 points from the world kill every type here, including those that only the world can
		// hurt.
		MonsterAt(2).Hit(1000, Vec2(), 0, *map_, 2, now_);
		ClearEvents();
		TakeEvents();
		const auto births = All<Messages::DynamicItemBirth>(connection_->bytes);
		// A backpack appears only if the type carries something; the bool keys counts as 1 in the
		// sum.
		ASSERT_EQ(c.ammo1 + c.ammo5 + c.armor + c.keys > 0 ? 1u : 0u, births.size()) << int(c.type);
		if (births.empty())
			continue;
		EXPECT_EQ(0, births[0].item_type_id);
		EXPECT_NEAR(0.5f, MessagePositionToPosition(births[0].position).z, 0.01f);

		// The player walks over it.
		player_->SetPosition(Vec3(20.5f, 20.5f, 0.0f));
		// Walking over the backpack's spot gives its contents; no case gives weapon 1.
		map_->ProcessPlayerPosition(now_, player_id_, sender_);
		EXPECT_EQ(c.ammo1, player_->Ammo(1)) << int(c.type);
		EXPECT_EQ(c.ammo5, player_->Ammo(5)) << int(c.type);
		EXPECT_EQ(c.armor, player_->Armor()) << int(c.type);
		EXPECT_EQ(c.keys, player_->HasRedKey() && player_->HasGreenKey() && player_->HasBlueKey()) << int(c.type);
		EXPECT_FALSE(player_->HasWeapon(1)) << int(c.type);
	}
}

TEST_F(MonsterTest, RemoteAttackFiresOncePerShotPointAtTheMiddleFrame)
{
	AddMonster(10.5f, 10.5f, c_shooter);
	Build(Vec3(16.5f, 10.5f, 0.0f));
	int births = 0;
	// Steps until the shooter starts a remote attack, up to 200 steps, counting any rockets born
	// before it.
	for (int i = 0; i < 200 && MonsterAt(2).GetAiState() != Monster::AiState::RemoteAttack; ++i)
	{
		Step();
		births += int(All<Messages::RocketBirth>(connection_->bytes).size());
		ClearEvents();
	}
	ASSERT_EQ(Monster::AiState::RemoteAttack, MonsterAt(2).GetAiState());
	EXPECT_EQ(0, births);

	std::vector<Messages::RocketBirth> rockets;
	std::vector<int> sounds;
	// Steps through the whole attack, collecting the rockets and the monster's sounds at each step
	// before clearing.
	while (MonsterAt(2).GetAiState() == Monster::AiState::RemoteAttack)
	{
		Step();
		for (const Messages::RocketBirth& birth : All<Messages::RocketBirth>(connection_->bytes))
			rockets.push_back(birth);
		for (const int sound : MonsterSounds(2))
			sounds.push_back(sound);
		ClearEvents();
	}
	ASSERT_EQ(2u, rockets.size()) << "one rocket from each of the two points, once";
	EXPECT_EQ((std::vector<int>{Monster::c_sound_remote_attack, Monster::c_sound_remote_attack}), sounds);
	// The monster faces +x: its right point lies at y - 0.2, its left at y + 0.2, 1.5 up.
	const Vec3 position = MonsterAt(2).Position();
	const Vec3 right = MessagePositionToPosition(rockets[0].position), left = MessagePositionToPosition(rockets[1].position);
	EXPECT_NEAR(position.y - 0.2f, right.y, 0.02f);
	EXPECT_NEAR(position.y + 0.2f, left.y, 0.02f);
	EXPECT_NEAR(1.5f, right.z, 0.02f);
	EXPECT_EQ(1, rockets[0].rocket_type);

	// Shot points come from a table indexed by type: type 19 has three, while 22 and 200 fall back
	// to one point at (0, 0, 0.5).
	EXPECT_EQ(3u, Monster::GetShotPoints(19).size());
	ASSERT_EQ(1u, Monster::GetShotPoints(22).size()) << "types beyond the table";
	EXPECT_EQ(Vec3(0.0f, 0.0f, 0.5f), Monster::GetShotPoints(200)[0]);
}

// Pain with the probability min(3 * damage, life) / life: a hit of a third of the
// life always hurts. The part loser has pain animations for lost parts only.
TEST_F(MonsterTest, LostPartsEndRemoteAndMeleeAttacks)
{
	AddMonster(10.5f, 10.5f, c_part_loser);
	Build(Vec3(40.5f, 40.5f, 0.0f));
	Monster& monster = MonsterAt(2);
	for (int i = 0; i < 3; ++i)
	{
		// c_life / 3 is 20, so the pain chance min(60, 60) / 60 is 1 and each hit causes pain
		// shock.
		monster.Hit(c_life / 3, Vec2(), player_id_, *map_, 2, now_);
		EXPECT_EQ(Monster::AiState::PainShock, monster.GetAiState()) << i;
		player_->SetPosition(Vec3(40.5f, 40.5f, 0.0f));
		Step(9); // the 0.2 s of pain
	}
	EXPECT_EQ(c_life, monster.Health()) << "players do not hurt this type";
	EXPECT_EQ(64 | 2 | 8 | 32, StateOf(2).body_parts_mask) << "all three parts are gone";
	const auto parts = All<Messages::MonsterPartBirth>(connection_->bytes);
	EXPECT_EQ(3u, parts.size());

	// Face to face with the player: no part left to strike with, and no part B to shoot with.
	resources_->monsters_description[c_part_loser].remote_attack_rocket = 1;
	player_->SetPosition(monster.Position() + Vec3(0.5f, 0.0f, 0.0f));
	// 100 steps, 2.5 s, with the player within reach; no attack state may appear, and the player
	// keeps full health.
	for (int i = 0; i < 100; ++i)
	{
		Step();
		ASSERT_NE(Monster::AiState::MeleeAttack, monster.GetAiState());
		ASSERT_NE(Monster::AiState::RemoteAttack, monster.GetAiState());
	}
	EXPECT_EQ(100, player_->Health());
}

TEST_F(MonsterTest, MeleeBlowOnceAtTheMiddleFrameThenVictory)
{
	AddMonster(10.5f, 10.5f, c_fighter);
	// The player stands 0.7 from the monster, close enough for melee.
	Build(Vec3(11.2f, 10.5f, 0.0f));
	std::vector<int> healths;
	for (int i = 0; i < 400 && !player_->IsFullyDead(); ++i)
	{
		Step();
		// A health value is recorded only when it changes, so each entry after the first marks one
		// blow.
		if (healths.empty() || healths.back() != player_->Health())
			healths.push_back(player_->Health());
	}
	ASSERT_TRUE(player_->IsFullyDead());
	// Ten blows of ten points, one for each melee animation.
	ASSERT_GE(healths.size(), 2u);
	// Every drop must be exactly c_melee_damage, so no tick struck twice.
	for (size_t i = 1; i < healths.size(); ++i)
		EXPECT_EQ(healths[i - 1] - c_melee_damage, healths[i]) << i;

	// After the kill and 0.5 s more, the monster is back to idle, and its last sounds are a melee
	// blow and then victory.
	Step(20);
	EXPECT_EQ(Monster::AiState::Idle, MonsterAt(2).GetAiState());
	const std::vector<int> sounds = MonsterSounds(2);
	ASSERT_GE(sounds.size(), 3u);
	EXPECT_EQ(Monster::c_sound_alert, sounds.front());
	EXPECT_EQ(Monster::c_sound_victory, sounds.back());
	EXPECT_EQ(Monster::c_sound_melee, sounds[sounds.size() - 2]);
}

TEST_F(MonsterTest, RestartedAnimationsContinueFromTheirEndNotFromNow)
{
	AddMonster(10.5f, 10.5f, c_fighter);
	Build(Vec3(1.5f, 10.5f, 0.0f)); // unseen behind it
	// The idle animation has 4 frames (0.2 s); one step of 0.29 s ends it 0.09 s ago.
	Step(1, 2900);
	// Idle runs at 20 frames a second. Restarting at its end, 0.2 s, puts 0.09 s into the new
	// loop, frame int(0.09 * 20) = 1; counting from the step's time would give frame 0.
	EXPECT_EQ(1, int(StateOf(2).animation_frame));
}

} // namespace
} // namespace Varkhold
