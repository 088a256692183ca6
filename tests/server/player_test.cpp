/*
 * Exercises the server's Player on its own, without a map: moves set with ProcessMoveMessage are
 * applied by fixed UpdateMovement steps, pickups go through TryPickUpItem and TryPickUpBackpack,
 * and results are read from the getters and from the state and spawn messages the player builds.
 * Each test gets a new Player made from the test resources at one second, so nothing carries over
 * between tests. Movement checks read the velocity after each step, so the order of move message,
 * floor flag and step matters.
 */
#include "server/player.h"

#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "net/message_sender.h"
#include "server/map_records.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Varkhold
{
namespace
{

using namespace ServerTest;

// Uses one angle for both view and move direction; acceleration in 0..1 is scaled to a byte and
// truncated, so 1.0 gives 255 and 0.5 gives 127.
Messages::PlayerMove MakeMove(float move_direction, float acceleration, uint8_t flags = 0, uint8_t weapon = 0)
{
	Messages::PlayerMove move;
	move.view_direction = AngleToMessageAngle(move_direction);
	move.move_direction = AngleToMessageAngle(move_direction);
	move.acceleration = uint8_t(acceleration * 255.0f); // full push, unlike the client's 254.5 factor
	move.weapon_index = weapon;
	move.flags = flags;
	return move;
}

class PlayerTest : public ::testing::Test
{
protected:
	// Declared before player_, so the resources already exist when the player's initialiser runs.
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
	Player player_{resources_, Time::FromSeconds(1)};
};

TEST_F(PlayerTest, StartsWithFistAndMinesRaisingTheFirstWeapon)
{
	EXPECT_TRUE(player_.HasWeapon(0));
	EXPECT_TRUE(player_.HasWeapon(Player::c_mine_weapon));
	EXPECT_FALSE(player_.HasWeapon(1));
	EXPECT_EQ(100, player_.Ammo(0));
	EXPECT_EQ(100, player_.Health());
	EXPECT_EQ(Player::WeaponState::Switching, player_.GetWeaponState());
	EXPECT_EQ(0.0f, player_.WeaponSwitchStage());
	Messages::PlayerSpawn spawn;
	EXPECT_TRUE(player_.BuildSpawnMessage(spawn, false)) << "a new player counts as teleported";
}

TEST_F(PlayerTest, WalkingSettlesAtFiveUnitsPerSecondAndFrictionStops)
{
	player_.ProcessMoveMessage(MakeMove(0.0f, 1.0f));
	player_.SetOnFloor(true);
	// With steps of 0.1 s the push gives 4 units/s from rest, then 5, where it stays; after
	// release each step removes 2: 5, 3, 1, and then 0 rather than -1.
	player_.UpdateMovement(0.1f);
	EXPECT_NEAR(4.0f, player_.Velocity().x, 1e-3f) << "from rest the push is taken whole";
	player_.UpdateMovement(0.1f);
	EXPECT_NEAR(5.0f, player_.Velocity().x, 1e-2f) << "the push speeds up only to 5";
	for (int i = 0; i < 10; ++i)
		player_.UpdateMovement(0.1f);
	EXPECT_NEAR(5.0f, player_.Velocity().xy().Length(), 1e-2f);
	EXPECT_NEAR(0.0f, player_.Velocity().y, 1e-3f);

	player_.ProcessMoveMessage(MakeMove(0.0f, 0.0f));
	player_.UpdateMovement(0.1f);
	EXPECT_NEAR(3.0f, player_.Velocity().x, 1e-2f) << "friction takes 20 units/s^2";
	player_.UpdateMovement(0.1f);
	player_.UpdateMovement(0.1f);
	EXPECT_EQ(0.0f, player_.Velocity().x) << "below one step of friction the player stops";
}

TEST_F(PlayerTest, TurningKeepsThePerpendicularPush)
{
	player_.ProcessMoveMessage(MakeMove(0.0f, 1.0f));
	for (int i = 0; i < 5; ++i)
		player_.UpdateMovement(0.1f);
	// After five steps east the velocity is (5, 0); one step pushing north gives (3, 4), still of
	// length 5, so the old direction shrinks while the new one grows.
	player_.ProcessMoveMessage(MakeMove(c_pi * 0.5f, 1.0f));
	player_.UpdateMovement(0.1f);
	EXPECT_NEAR(3.0f, player_.Velocity().x, 1e-2f);
	EXPECT_NEAR(4.0f, player_.Velocity().y, 1e-2f);
}

TEST_F(PlayerTest, JumpsOnlyFromTheFloor)
{
	// The player starts off the floor, so this jump flag has no effect and the step only adds
	// gravity.
	player_.ProcessMoveMessage(MakeMove(0.0f, 0.0f, Messages::PlayerMove::c_flag_jump));
	EXPECT_FALSE(player_.UpdateMovement(0.02f)) << "in the air";
	EXPECT_LT(player_.Velocity().z, 0.0f);

	player_.SetOnFloor(true);
	EXPECT_EQ(0.0f, player_.Velocity().z) << "landing stops the fall";
	EXPECT_TRUE(player_.UpdateMovement(0.02f));
	// The jump sets the z speed to 2.9 and the same step subtracts 9.8 × 0.02, leaving about
	// 2.704.
	EXPECT_NEAR(2.9f - 9.8f * 0.02f, player_.Velocity().z, 1e-4f);
	EXPECT_FALSE(player_.UpdateMovement(0.02f)) << "rising: no second jump";
}

TEST_F(PlayerTest, FallSpeedIsLimited)
{
	// 100 steps of 0.03 s are 3 s of falling, which unchecked gravity would take to about -29.4;
	// the z speed is held at -5 instead.
	for (int i = 0; i < 100; ++i)
		player_.UpdateMovement(0.03f);
	EXPECT_FLOAT_EQ(-5.0f, player_.Velocity().z);
}

TEST_F(PlayerTest, NoclipFliesAndStopsAtTheFloor)
{
	player_.SetNoclip(true);
	// In noclip the jump flag lifts the player; once it is released, 20 steps of 0.1 s must bring
	// it back to z 0 and no lower.
	player_.ProcessMoveMessage(MakeMove(0.0f, 0.0f, Messages::PlayerMove::c_flag_jump));
	player_.UpdateMovement(0.1f);
	EXPECT_GT(player_.Velocity().z, 0.0f);
	player_.ProcessMoveMessage(MakeMove(0.0f, 0.0f));
	for (int i = 0; i < 20; ++i)
		player_.UpdateMovement(0.1f);
	EXPECT_EQ(0.0f, player_.Position().z);
}

TEST_F(PlayerTest, PickupTableOneCasePerBand)
{
	const Time now = Time::FromSeconds(2);

	// Weapon: owned, ammunition given with it; again refused only when the ammunition is full.
	EXPECT_TRUE(player_.TryPickUpItem(c_item_weapon2, now));
	EXPECT_TRUE(player_.HasWeapon(1));
	// Weapon 1 arrives with 20 rounds; the ammunition item then adds 15, for 35.
	EXPECT_EQ(20, player_.Ammo(1));
	// Ammunition: 3 units of 5.
	EXPECT_TRUE(player_.TryPickUpItem(c_item_ammo2x3, now));
	EXPECT_EQ(35, player_.Ammo(1));
	// GiveAmmo fills the ammunition, so the next two pickups have nothing to add and are refused.
	player_.GiveAmmo();
	EXPECT_FALSE(player_.TryPickUpItem(c_item_ammo2x3, now)) << "full ammunition";
	EXPECT_FALSE(player_.TryPickUpItem(c_item_weapon2, now)) << "owned with full ammunition";

	// Health: the small one is refused at 100, the big one goes to 200.
	EXPECT_FALSE(player_.TryPickUpItem(c_item_small_health, now));
	// Big health is accepted at 100 and stops at 200, where a second one is refused.
	EXPECT_TRUE(player_.TryPickUpItem(c_item_big_health, now));
	EXPECT_EQ(200, player_.Health());
	EXPECT_FALSE(player_.TryPickUpItem(c_item_big_health, now));

	// Armor 100, then 200 at most.
	EXPECT_TRUE(player_.TryPickUpItem(c_item_armor, now));
	EXPECT_EQ(100, player_.Armor());
	// Big armor also stops at 200, after which even the small armor is refused.
	EXPECT_TRUE(player_.TryPickUpItem(c_item_big_armor, now));
	EXPECT_EQ(200, player_.Armor());
	EXPECT_FALSE(player_.TryPickUpItem(c_item_armor, now));

	EXPECT_FALSE(player_.TryPickUpItem(c_item_unknown, now));
	EXPECT_FALSE(player_.TryPickUpItem(200, now)) << "beyond the item list";
}

TEST_F(PlayerTest, PickupsQueueMessagesExceptInvisibility)
{
	// A connection that keeps the unreliable bytes it is sent, in order, and reads nothing back.
	struct Recorder : IConnection
	{
		std::vector<uint8_t> unreliable;
		void SendReliablePacket(const uint8_t*, unsigned) override {}
		void SendUnreliablePacket(const uint8_t* data, unsigned size) override { unreliable.insert(unreliable.end(), data, data + size); }
		unsigned ReadRealiableData(uint8_t*, unsigned) override { return 0; }
		unsigned ReadUnrealiableData(uint8_t*, unsigned) override { return 0; }
		void Disconnect() override {}
		bool IsDisconnected() const override { return false; }
		std::string TextAddress() const override { return "recorder"; }
	};
	auto recorder = std::make_shared<Recorder>();
	MessageSender sender(recorder);

	// Pickups only queue messages inside the player; nothing is written until SendInternalMessages
	// and the sender's Flush.
	ASSERT_TRUE(player_.TryPickUpItem(c_item_armor, Time::FromSeconds(2)));
	ASSERT_TRUE(player_.TryPickUpItem(c_item_invisibility, Time::FromSeconds(2)));
	player_.SendInternalMessages(sender);
	sender.Flush();
	// The armor pickup gives its message id and item number; the invisibility pickup adds no
	// pickup message, only a fullscreen blend effect with the two bytes shown.
	const std::vector<uint8_t> expected = {
		uint8_t(MessageId::PlayerItemPickup), c_item_armor,
		uint8_t(MessageId::FullscreenBlendEffectBirth), 248, 48};
	EXPECT_EQ(expected, recorder->unreliable);

	// After clearing, a second send must write nothing, so the first send empties the queue.
	recorder->unreliable.clear();
	player_.SendInternalMessages(sender);
	sender.Flush();
	EXPECT_TRUE(recorder->unreliable.empty()) << "sent once";
}

TEST_F(PlayerTest, BackpackAddsWithinLimits)
{
	// Armor starts at the limit here, so the backpack's armor leaves it at 200.
	player_.GiveArmor();
	MapBackpack backpack;
	backpack.weapons[3] = 1;
	// 250 rounds for weapon 3 are cut to 100.
	backpack.ammo[3] = 250;
	backpack.blue_key = 1;
	backpack.armor = 2;
	EXPECT_TRUE(player_.TryPickUpBackpack(backpack));
	EXPECT_TRUE(player_.HasWeapon(3));
	EXPECT_EQ(100, player_.Ammo(3));
	EXPECT_TRUE(player_.HasBlueKey());
	EXPECT_FALSE(player_.HasRedKey());
	EXPECT_EQ(200, player_.Armor());
}

TEST_F(PlayerTest, StateMessageCarriesCountersKeysAndWeapons)
{
	player_.GiveRedKey();
	player_.GiveBlueKey();
	// God mode makes the state report 200 health and 200 armor.
	player_.SetGodMode(true);
	Messages::PlayerState state;
	player_.BuildPlayerStateMessage(state);
	EXPECT_EQ(200, int(state.health));
	EXPECT_EQ(200, int(state.armor));
	EXPECT_EQ(Messages::PlayerState::c_red_key | Messages::PlayerState::c_blue_key, int(state.keys_mask));
	// Bits 0 and 6: the first weapon and the mine weapon, the two a new player owns.
	EXPECT_EQ(1 | (1 << 6), int(state.weapons_mask));
	EXPECT_EQ(100, int(state.ammo[0]));

	player_.OnMapChange();
	player_.BuildPlayerStateMessage(state);
	EXPECT_EQ(0, int(state.keys_mask)) << "keys stay with the level";
}

TEST_F(PlayerTest, SameProcedureAtMostEveryTwoSeconds)
{
	// Procedure 0 is refused one second after its activation while another procedure is accepted;
	// at 12 s, two seconds after the first, procedure 0 is accepted again.
	EXPECT_TRUE(player_.TryActivateProcedure(0, Time::FromSeconds(10)));
	EXPECT_FALSE(player_.TryActivateProcedure(0, Time::FromSeconds(11)));
	EXPECT_TRUE(player_.TryActivateProcedure(1, Time::FromSeconds(11)));
	EXPECT_TRUE(player_.TryActivateProcedure(0, Time::FromSeconds(12)));
}

TEST_F(PlayerTest, ResetActivationLeavesProcedureZeroFree)
{
	// The player was made at 1 s, and activating at that same time checks that ResetActivation
	// leaves no guard on procedure 0.
	player_.ResetActivation();
	EXPECT_TRUE(player_.TryActivateProcedure(0, Time::FromSeconds(1))) << "a switch of procedure 0 at level start";
}

} // namespace
} // namespace Varkhold
