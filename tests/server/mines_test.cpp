/*
 * Checks mine timing through the mechanics fixture: a planted mine arms after 1.5 s and blows up
 * when its owner stands over it, and a mine nobody touches disappears after 30 s without a blast.
 */
#include "mechanics_test_fixture.h"

#include <algorithm>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

class MinesTest : public MechanicsTest
{
protected:
	// True when the value appears anywhere in the list.
	bool Has(const std::vector<uint8_t>& values, uint8_t value) const
	{
		return std::find(values.begin(), values.end(), value) != values.end();
	}
};

TEST_F(MinesTest, ArmsAfterOneAndAHalfSecondsAndGoesOffUnderItsOwner)
{
	BuildWithPlayer({10.5f, 10.5f, 0.0f});
	map_->PlantMine(player_id_, player_->Position(), now_);
	// One step lets the plant's item birth reach the collected updates.
	Step();
	const std::vector<Messages::DynamicItemBirth> births = Updates<Messages::DynamicItemBirth>();
	ASSERT_EQ(1u, births.size());
	EXPECT_EQ(30, births[0].item_type_id);

	// With the first step this makes 146 steps of 0.01 s, 1.46 s: not yet armed, no sound, no
	// damage.
	StepSeconds(1.45f);
	EXPECT_EQ(1u, map_->GetMines().size());
	EXPECT_FALSE(map_->GetMines()[0].turned_on);
	EXPECT_TRUE(MapSounds().empty());
	EXPECT_EQ(100, player_->Health());

	// Ten more steps reach 1.56 s, past the 1.5 s arming, and the owner still standing on the mine
	// sets it off.
	StepSeconds(0.1f);
	EXPECT_TRUE(map_->GetMines().empty());
	EXPECT_EQ((std::vector<uint8_t>{72, 40}), MapSounds()) << "armed, then the blast";
	EXPECT_TRUE(Has(Particles(), 4));
	EXPECT_EQ(1u, Updates<Messages::DynamicItemDeath>().size());
	EXPECT_LE(player_->Health(), 0) << "140 points on its own owner";
}

TEST_F(MinesTest, UntouchedMineExpiresAfterThirtySeconds)
{
	BuildWithPlayer({30.5f, 30.5f, 0.0f});
	// Planted 20 away from the player, so nobody triggers it.
	map_->PlantMine(player_id_, {10.5f, 10.5f, 0.0f}, now_);
	StepSeconds(1.6f);
	ASSERT_EQ(1u, map_->GetMines().size());
	EXPECT_TRUE(map_->GetMines()[0].turned_on);
	// 1.6 s plus 28.3 s is 29.9 s, just short of 30 s, so the mine remains; 0.2 s more passes 30
	// s.
	StepSeconds(28.3f);
	EXPECT_EQ(1u, map_->GetMines().size());
	EXPECT_TRUE(Updates<Messages::DynamicItemDeath>().empty());
	StepSeconds(0.2f);
	EXPECT_TRUE(map_->GetMines().empty());
	EXPECT_EQ(1u, Updates<Messages::DynamicItemDeath>().size());
	EXPECT_FALSE(Has(MapSounds(), 40)) << "gone without a blast";
	EXPECT_EQ(100, player_->Health());
}

} // namespace
} // namespace Varkhold
