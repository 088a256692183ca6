/*
 * Tests how the server map handles shots: instant bullets, flying rockets, ballistic, homing and
 * trail-leaving types, and area blasts. The fixture adds three types to the shared mechanics
 * fixture's rocket table, and Shoot normalizes the direction before calling the map. Each test
 * builds the map and fires. It then advances time with Step or StepSeconds. Last, it checks map
 * state, health and procedure states, plus the particle, sound and message updates the steps
 * produced.
 */
#include "mechanics_test_fixture.h"

#include "net/message_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

constexpr uint8_t c_bullet = 0;   // instant, impact kind 1, damage 40
constexpr uint8_t c_rocket = 1;   // flies, impact kind 2, blast radius 1.5, damage 80
constexpr uint8_t c_grenade = 2;  // ballistic, gravity 2
// The rocket copy with fourth_flag set.
constexpr uint8_t c_homing = 3;
constexpr uint8_t c_tracer = 4;   // trail effect 9

class RocketsTest : public MechanicsTest
{
protected:
	RocketsTest()
	{
		// Grenade, homing and tracer start as copies of the rocket, so they keep its impact kind
		// 2, blast radius 1.5 and damage 80 unless changed here. They are appended, so c_grenade,
		// c_homing and c_tracer match them only while the table holds exactly two entries before
		// the pushes.
		auto& rockets = resources_->rockets_description;
		rockets[c_bullet].int_params[0] = 40;
		rockets[c_rocket].impact_kind = 2;
		rockets[c_rocket].float_param = 1.5f;
		rockets[c_rocket].int_params[0] = 80;
		RocketDescription grenade = rockets[c_rocket];
		grenade.impact_kind = 3;
		grenade.gravity = 2;
		grenade.velocity_along_direction = true;
		RocketDescription homing = rockets[c_rocket];
		homing.fourth_flag = true;
		RocketDescription tracer = rockets[c_rocket];
		tracer.trail_effect = 9;
		rockets.push_back(grenade);
		rockets.push_back(homing);
		rockets.push_back(tracer);
		// Keeps one model entry per description, the three added types included.
		resources_->rockets_models.resize(rockets.size());
	}

	void Shoot(uint8_t type, const Vec3& from, Vec3 direction, uint16_t owner = 1000)
	{
		// Callers may pass a vector such as {1, 0, -1}, which becomes about (0.707, 0, -0.707)
		// here. The default owner 1000 lets shots hit the player, unlike shots owned by
		// player_id_.
		direction.Normalize();
		map_->Shoot(owner, type, from, direction, now_);
	}
};

TEST_F(RocketsTest, BulletThatHitsNothingVanishesInTheNextTickSilently)
{
	BuildWithPlayer({10.5f, 20.5f, 0.0f});
	Step();
	ForgetUpdates();
	// The bullet flies along x at y 10.5 while the player stands at y 20.5, so nothing is in its
	// path.
	Shoot(c_bullet, {10.5f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f});
	// Narrowed to a byte, 256 + c_rocket would become c_rocket and -1 would become 255; the count
	// below shows all three are dropped instead.
	for (const int32_t unknown : {200, 256 + c_rocket, -1})
		map_->Shoot(1000, unknown, {10.5f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, now_);
	EXPECT_EQ(1u, map_->GetRockets().size()) << "unknown rocket types are ignored, not cut to a byte";
	// Even an instant bullet stays listed until this step, which removes it without any message,
	// particle or sound.
	Step();
	EXPECT_TRUE(map_->GetRockets().empty());
	EXPECT_TRUE(Updates<Messages::RocketBirth>().empty());
	EXPECT_TRUE(Updates<Messages::RocketDeath>().empty());
	EXPECT_TRUE(Particles().empty());
	EXPECT_TRUE(MapSounds().empty());
}

TEST_F(RocketsTest, BulletDamageIsInItsRangeAndNeverHitsTheShooter)
{
	BuildWithPlayer({10.5f, 10.5f, 0.0f});
	Step();
	// Fired by the player from inside its own body, so a hit on the shooter would show at once.
	Shoot(c_bullet, {10.5f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, player_id_);
	Step();
	EXPECT_EQ(100, player_->Health()) << "the shooter's own shot passes";

	for (int shot = 0; shot < 2; ++shot)
	{
		ForgetUpdates();
		const int32_t before = player_->Health();
		Shoot(c_bullet, {5.5f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f});
		Step();
		const int32_t loss = before - player_->Health();
		// With damage 40 the loss lies in 30 to 50: at least 40 - 40/4 = 30, plus up to 40/2 = 20.
		// The loop checks the range on two shots.
		EXPECT_GE(loss, 40 - 10) << "d - d / 4";
		EXPECT_LE(loss, 40 - 10 + 20) << "plus up to d / 2";
		EXPECT_EQ((std::vector<uint8_t>{1}), Particles()) << "an actor hit";
		EXPECT_EQ((std::vector<uint8_t>{30}), MapSounds()) << "rocket type + 30";
	}
}

TEST_F(RocketsTest, BulletOnAWallStartsShootLinksAndLeavesItsMarkBeforeTheWall)
{
	// One wall per bullet at x 13, on rows 10 and 20; only the row 10 wall's shoot link leads to
	// an unlocked procedure.
	AddIndexedStaticWall(13, 10, 13.0f, 9.0f, 13.0f, 12.0f);
	AddIndexedStaticWall(13, 20, 13.0f, 19.0f, 13.0f, 22.0f);
	MapData::Procedure locked;
	locked.locked = true;
	const uint32_t open = AddProcedure(MapData::Procedure{}), closed = AddProcedure(locked);
	AddLink(LinkType::Shoot, 13, 10, uint16_t(open));
	AddLink(LinkType::Shoot, 13, 20, uint16_t(closed));
	AddLink(LinkType::Shoot, 200, 10, uint16_t(open)); // outside the grid: holds nothing
	Build();
	Shoot(c_bullet, {10.5f, 10.5f, 0.5f}, {1.0f, 0.0f, 0.0f});
	Shoot(c_bullet, {10.5f, 20.5f, 0.5f}, {1.0f, 0.0f, 0.0f});
	Step();
	EXPECT_NE(ProcedureMovementState::Idle, StateOf(open));
	EXPECT_EQ(ProcedureMovementState::Idle, StateOf(closed)) << "shots do not start locked procedures";
	EXPECT_EQ((std::vector<uint8_t>{2, 2}), Particles()) << "instant shot impacts";
	const Vec3 mark = MessagePositionToPosition(Updates<Messages::ParticleEffectBirth>()[0].position);
	// 13 - 1/32 = 12.96875: the mark sits just short of the wall on the shooter's side, checked to
	// within 1/256.
	EXPECT_NEAR(13.0f - 1.0f / 32.0f, mark.x, 1.0f / 256.0f) << "on the shooter's side";
}

TEST_F(RocketsTest, InstantShotBreaksAModelWhoseDestroyLinkUnlocksAndStarts)
{
	const uint32_t crate = AddIndexedModel(12, 10, c_model_breakable); // 30 hit points
	MapData::Procedure locked;
	locked.locked = true;
	const uint32_t procedure = AddProcedure(locked);
	AddLink(LinkType::Destroy, 12, 10, uint16_t(procedure));
	Build();
	Shoot(c_bullet, {10.5f, 10.5f, 0.3f}, {1.0f, 0.0f, 0.0f});
	Step();
	// A bullet's 30 to 50 damage breaks the 30-point crate, which turns into the next model id,
	// again with 30 hit points.
	EXPECT_EQ(c_model_breakable + 1, map_->GetStaticModels()[crate].model_id) << "the broken form";
	EXPECT_EQ(30, map_->GetStaticModels()[crate].health) << "the broken form's hit points";
	// The destroy link both unlocks the locked procedure and starts it.
	EXPECT_FALSE(map_->GetProcedures()[procedure].locked);
	EXPECT_NE(ProcedureMovementState::Idle, StateOf(procedure));
	const std::vector<uint8_t> particles = Particles();
	EXPECT_NE(particles.end(), std::find(particles.begin(), particles.end(), 3 + 5)) << "destruction effect";
}

TEST_F(RocketsTest, RocketStraightDownExplodesAtTheFloor)
{
	BuildWithPlayer({11.5f, 10.5f, 0.0f});
	Step();
	ForgetUpdates();
	// Starts 1 unit above the floor and 1 unit west of the player, heading straight down.
	Shoot(c_rocket, {10.5f, 10.5f, 1.0f}, {0.0f, 0.0f, -1.0f});
	TakeUpdates();
	ASSERT_EQ(1u, Updates<Messages::RocketBirth>().size());
	EXPECT_EQ(c_rocket, Updates<Messages::RocketBirth>()[0].rocket_type);
	StepSeconds(0.2f);
	EXPECT_TRUE(map_->GetRockets().empty());
	ASSERT_EQ(1u, Updates<Messages::RocketDeath>().size());
	EXPECT_EQ((std::vector<uint8_t>{4}), Particles()) << "impact kind 2";
	EXPECT_EQ((std::vector<uint8_t>{31}), MapSounds());

	// Blast radius 1.5 at a body 1 - 0.234375 away; damage 80 - 20 + up to 40.
	const float falloff = 1.0f - (1.0f - 0.234375f) / 1.5f;
	const int32_t loss = 100 - player_->Health();
	EXPECT_GE(loss, int32_t(std::floor(falloff * 60.0f)));
	EXPECT_LE(loss, int32_t(std::floor(falloff * 100.0f)));
}

TEST_F(RocketsTest, ImpactKindFourFlashesEveryScreen)
{
	// Set before Build so the map sees impact kind 4.
	resources_->rockets_description[c_rocket].impact_kind = 4;
	AddIndexedStaticWall(13, 10, 13.0f, 9.0f, 13.0f, 12.0f);
	Build();
	// Starts half a unit from the wall at x 13, so it hits within 0.1 s.
	Shoot(c_rocket, {12.5f, 10.5f, 1.0f}, {1.0f, 0.0f, 0.0f});
	StepSeconds(0.1f);
	EXPECT_TRUE(map_->GetRockets().empty());
	EXPECT_EQ((std::vector<uint8_t>{3}), Particles());
	const std::vector<Messages::FullscreenBlendEffectBirth> blends = Updates<Messages::FullscreenBlendEffectBirth>();
	ASSERT_EQ(1u, blends.size());
	EXPECT_EQ(23, blends[0].color_index);
	EXPECT_EQ(255, blends[0].intensity);
}

TEST_F(RocketsTest, BallisticRocketBouncesOffTheFloor)
{
	Build();
	Shoot(c_grenade, {10.5f, 10.5f, 0.5f}, {1.0f, 0.0f, -1.0f});
	float lowest = 1.0f;
	for (int i = 0; i < 20; ++i)
	{
		Step();
		ASSERT_EQ(1u, map_->GetRockets().size()) << "no explosion at the floor";
		lowest = std::min(lowest, map_->GetRockets()[0].previous_position.z);
	}
	// A lowest z of exactly 0 shows the grenade touched the floor while staying in the list.
	EXPECT_EQ(0.0f, lowest);
	EXPECT_GT(map_->GetRockets()[0].previous_position.z, 0.2f) << "on its way up again";
	EXPECT_GT(map_->GetRockets()[0].speed.z, 0.0f);
}

TEST_F(RocketsTest, RocketThatHitsNothingDisappearsAfter16Seconds)
{
	Build();
	Shoot(c_rocket, {10.5f, 10.5f, 1.0f}, {1.0f, 0.0f, 0.0f});
	// Still alive after 15.9 s; 0.2 s more passes the 16 s limit.
	StepSeconds(15.9f);
	EXPECT_EQ(1u, map_->GetRockets().size());
	EXPECT_TRUE(Updates<Messages::RocketDeath>().empty());
	StepSeconds(0.2f);
	EXPECT_TRUE(map_->GetRockets().empty());
	EXPECT_EQ(1u, Updates<Messages::RocketDeath>().size());
	EXPECT_TRUE(Particles().empty()) << "no explosion";
}

TEST_F(RocketsTest, HomingRocketTurnsTowardsThePlayer)
{
	BuildWithPlayer({15.5f, 12.5f, 0.0f});
	// Starts at y 8.5 heading east while the player stands at y 12.5, so any gain in direction.y
	// comes from turning.
	Shoot(c_homing, {10.5f, 8.5f, 0.45f}, {1.0f, 0.0f, 0.0f});
	Step(20);
	ASSERT_EQ(1u, map_->GetRockets().size());
	const Vec3 direction = map_->GetRockets()[0].normalized_direction;
	EXPECT_GT(direction.y, 0.25f);
	EXPECT_NEAR(1.0f, direction.Length(), 1e-4f);
}

TEST_F(RocketsTest, TrailLeavesOneSpriteEveryHalfUnit)
{
	Build();
	Shoot(c_tracer, {10.5f, 10.5f, 1.0f}, {1.0f, 0.0f, 0.0f});
	// At 0.1 unit per step the tracer reaches x 13.1, past trail points 11.0, 11.5, 12.0, 12.5 and
	// 13.0.
	Step(26); // 2.6 units
	const std::vector<Messages::SpriteEffectBirth> sprites = Updates<Messages::SpriteEffectBirth>();
	ASSERT_EQ(5u, sprites.size());
	for (size_t i = 0; i < sprites.size(); ++i)
	{
		EXPECT_EQ(9, sprites[i].effect_id);
		// Sprite i sits at 10.5 + 0.5 × (i + 1); none is left at the start point.
		EXPECT_NEAR(10.5f + 0.5f * float(i + 1), MessagePositionToPosition(sprites[i].position).x, 1.0f / 128.0f);
	}
}

// Uses the mechanics fixture unchanged; these tests call Map::Blast directly.
class BlastTest : public MechanicsTest
{
};

TEST_F(BlastTest, DamageFallsLinearlyToNothingAtTheRadius)
{
	struct Case
	{
		float distance; // from the body's surface; 0: inside
		float radius;
		int32_t expected_loss;
	};
	// Worked: radius 2 at distance 1 gives 40 × (1 - 1/2) = 20; distance 2 or more gives 0.
	const Case cases[] = {
		{0.0f, 2.0f, 40}, {1.0f, 2.0f, 20}, {2.0f, 2.0f, 0}, {2.5f, 2.0f, 0},
		{0.0f, 0.0f, 40}, // no radius: only what is inside the body is hit, fully
		{0.5f, 0.0f, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.distance << " in " << c.radius);
		// Each case builds a new map with a full-health player, so losses do not add up.
		BuildWithPlayer({10.5f, 10.5f, 0.0f});
		// 0.234375 is added past the player's centre so that c.distance is counted from the body's
		// surface; distance 0 puts the blast at the centre.
		const float x = c.distance > 0.0f ? 10.5f + 0.234375f + c.distance : 10.5f;
		map_->Blast({x, 10.5f, 0.5f}, c.radius, 40, 1000, now_);
		EXPECT_EQ(c.expected_loss, 100 - player_->Health());
	}
}

TEST_F(BlastTest, BreaksBreakableModelsAndStartsTheirDestroyLinks)
{
	const uint32_t crate = AddIndexedModel(12, 10, c_model_breakable);
	const uint32_t column = AddIndexedModel(14, 10, c_model_column);
	const uint32_t procedure = AddProcedure(MapData::Procedure{});
	AddLink(LinkType::Destroy, 12, 10, uint16_t(procedure));
	Build();
	// Centred between the crate at x 12 and the column at x 14, both within radius 2.
	map_->Blast({13.0f, 10.5f, 0.3f}, 2.0f, 100, 1000, now_);
	EXPECT_EQ(c_model_breakable + 1, map_->GetStaticModels()[crate].model_id);
	EXPECT_EQ(c_model_column, map_->GetStaticModels()[column].model_id) << "not breakable";
	// The procedure is unlocked, so the destroy link moves it straight to StartWait.
	EXPECT_EQ(ProcedureMovementState::StartWait, StateOf(procedure));
}

} // namespace
} // namespace Varkhold
