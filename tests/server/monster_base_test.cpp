/*
 * Tests MonsterBase's own logic through TestActor, a subclass whose virtual behaviour does nothing
 * and whose animation, frame, body parts and health a test can set. The checks cover health and
 * angle at construction, animation lookup by id, the body-parts mask with its firing bit, melee
 * choice, shot tests against the body cylinder, and body sizes.
 */
#include "server/monster_base.h"

#include "common/long_rand.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <set>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

// An actor whose shown animation and body parts a test can set.
class TestActor final : public MonsterBase
{
public:
	// Starts at (5, 5, 0) with an angle of minus a half turn, which construction normalizes to
	// plus a half turn.
	TestActor(GameResourcesConstPtr resources, uint8_t monster_id)
		: MonsterBase(std::move(resources), monster_id, Vec3(5.0f, 5.0f, 0.0f), -c_half_turn)
	{
	}

	void Show(uint32_t animation, uint32_t frame)
	{
		animation_ = animation;
		animation_frame_ = frame;
	}
	// A true argument marks that part as lost.
	void LoseParts(bool a, bool b, bool c)
	{
		body_part_a_ = !a;
		body_part_b_ = !b;
		body_part_c_ = !c;
	}
	void SetHealth(int32_t health) { health_ = health; }

	void Tick(Map&, uint16_t, Time, Time) override {}
	void Hit(int32_t, const Vec2&, uint16_t, Map&, uint16_t, Time) override {}
	void HearNoise(const Vec3&, Map&, uint16_t, Time) override {}
	void ClampSpeed(const Vec3&) override {}
	void SetOnFloor(bool) override {}
	void Teleport(const Vec3&, float) override {}
	bool IsFullyDead() const override { return false; }
	uint8_t GetColor() const override { return 0; }
	bool IsInvisible() const override { return false; }
	void BuildMonsterStateMessage(Messages::MonsterState&) const override {}

	static constexpr float c_half_turn = 3.14159265f;
};

class MonsterBaseTest : public ::testing::Test
{
protected:
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
	TestActor monster_{resources_, 1};
};

TEST_F(MonsterBaseTest, ConstructionTakesLifeAndNormalisesTheAngle)
{
	EXPECT_EQ(c_test_monster_life, monster_.Health());
	EXPECT_NEAR(TestActor::c_half_turn, monster_.Angle(), 1e-5f);
	EXPECT_GE(monster_.Angle(), 0.0f);
}

TEST_F(MonsterBaseTest, FindAnimationByIdAndByList)
{
	// The test model's list: ids 2, 0, 6, 14, 5.
	EXPECT_EQ(0, monster_.FindAnimation(2));
	// Lookup returns the index in the model's list, not the id: id 5 is fifth, so its index is 4.
	EXPECT_EQ(4, monster_.FindAnimation(5));
	EXPECT_EQ(-1, monster_.FindAnimation(9));
	// With a list of ids the first id found wins: 9 and 10 are absent, and 0 is at index 1.
	EXPECT_EQ(1, monster_.FindAnimation({9, 10, 0, 2}));
	EXPECT_EQ(-1, monster_.FindAnimation({9, 10}));

	TestActor unknown(resources_, 77);
	EXPECT_EQ(-1, unknown.FindAnimation(2)) << "a type without a model has no animations";
}

TEST_F(MonsterBaseTest, BodyPartsMaskAndTheFiringBit)
{
	// Worked mask: with all parts it is 64 | 1 | 4 | 16 = 85; losing A and C swaps 1 for 2 and 16
	// for 32, giving 64 | 2 | 4 | 32.
	EXPECT_EQ(64 | 1 | 4 | 16, monster_.GetBodyPartsMask());
	monster_.LoseParts(true, false, true);
	EXPECT_EQ(64 | 2 | 4 | 32, monster_.GetBodyPartsMask());

	// Remote attack (list index 4) has 10 frames: the bit is set for frames 3 to 7.
	const std::set<uint32_t> firing = {3, 4, 5, 6, 7};
	for (uint32_t frame = 0; frame < 10; ++frame)
	{
		monster_.Show(4, frame);
		EXPECT_EQ(firing.count(frame) != 0, (monster_.GetBodyPartsMask() & 128) != 0) << frame;
	}
	monster_.Show(1, 5);
	EXPECT_EQ(0, monster_.GetBodyPartsMask() & 128) << "walking";
}

TEST_F(MonsterBaseTest, MeleeAnimationNeedsItsBodyPart)
{
	// The melee choice takes a random source; with a single candidate every draw gives index 2.
	LongRand random;
	// The model has only the melee animation of part A (id 6, list index 2).
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(2, monster_.ChooseMeleeAnimation(random));
	monster_.LoseParts(true, false, false);
	EXPECT_EQ(-1, monster_.ChooseMeleeAnimation(random));
	monster_.LoseParts(true, true, true);
	EXPECT_EQ(-1, monster_.ChooseMeleeAnimation(random)) << "without all three parts no melee attack";
}

TEST_F(MonsterBaseTest, ShotsHitTheLivingBodyOnly)
{
	Vec3 hit;
	// Monster type 1: radius 0.3, body 0 .. 1.2.
	EXPECT_TRUE(monster_.TestShot({0.0f, 5.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, hit));
	// The ray from x 0 along +x meets the 0.3 radius around x 5 at 4.7.
	EXPECT_NEAR(4.7f, hit.x, 1e-4f);
	EXPECT_FALSE(monster_.TestShot({0.0f, 5.0f, 1.5f}, {1.0f, 0.0f, 0.0f}, hit)) << "over the head";
	monster_.SetHealth(0);
	EXPECT_FALSE(monster_.TestShot({0.0f, 5.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, hit)) << "the dead are never hit";
}

TEST_F(MonsterBaseTest, BodySizes)
{
	EXPECT_EQ(Vec2(0.0f, 1.2f), monster_.GetZMinMax());
	EXPECT_FLOAT_EQ(1.2f, monster_.GetCollisionHeight());
	EXPECT_FLOAT_EQ(0.3f, monster_.GetCollisionRadius());
	// Type 0 is sized like a player: height 0.9 and the player radius.
	TestActor player_like(resources_, 0);
	EXPECT_EQ(Vec2(0.0f, 0.9f), player_like.GetZMinMax());
	EXPECT_FLOAT_EQ(0.9f, player_like.GetCollisionHeight());
	EXPECT_FLOAT_EQ(MonsterBase::c_player_radius, player_like.GetCollisionRadius());
}

} // namespace
} // namespace Varkhold
