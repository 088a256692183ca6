/*
 * Tests items, keys, touch links and backpacks on a server Map built by the MechanicsTest fixture.
 * Each test adds items, models, procedures or links to map_data_ and builds the map with a player.
 * It then drives Touch and Step and reads the fixture's update helpers to see what was picked up,
 * which linked sounds played, which procedures changed state and which messages went out.
 * ItemsTest adds a helper that places items and one that decodes the ids of the messages sent only
 * to the player.
 */
#include "mechanics_test_fixture.h"

#include "net/message_encoding.h"

namespace Varkhold
{
namespace
{

using namespace ServerTest;
using State = ProcedureMovementState;

class ItemsTest : public MechanicsTest
{
protected:
	// Returns the item's index in map_data_->items, which the tests then use to index
	// map_->GetItems(). The tests call it before BuildWithPlayer.
	uint32_t AddItem(float x, float y, uint8_t item_id)
	{
		map_data_->items.push_back({x, y, 0.0f, item_id, 7});
		return uint32_t(map_data_->items.size() - 1);
	}

	// The player's own pickup messages and screen blends.
	std::vector<uint8_t> PlayerMessageIds()
	{
		// Flushes the player's pending messages into player_connection_ and walks the bytes by
		// each id's fixed size from c_message_sizes. It then clears the buffer, so the next call
		// sees only newer messages.
		player_->SendInternalMessages(player_sender_);
		player_sender_.Flush();
		std::vector<uint8_t> ids;
		for (size_t offset = 0; offset < player_connection_->bytes.size(); offset += c_message_sizes[player_connection_->bytes[offset]])
			ids.push_back(player_connection_->bytes[offset]);
		player_connection_->bytes.clear();
		return ids;
	}
};

TEST_F(ItemsTest, PickupSoundsByItemCode)
{
	struct Case
	{
		uint8_t item;
		std::vector<uint8_t> sounds;
	};
	const Case cases[] = {
		{c_item_weapon2, {52, 62}}, // the weapon's sound, then 62
		{c_item_ammo2x3, {52}},     // code 23: 23 / 10 + 50
		{c_item_big_health, {62}},
		{c_item_armor, {60}},
		{c_item_invisibility, {60}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(int(c.item));
		// Each case starts from a fresh empty map, so earlier pickups cannot affect it; the player
		// stands 0.2 from the item.
		map_data_ = MakeEmptyMapData();
		const uint32_t item = AddItem(10.5f, 10.5f, c.item);
		BuildWithPlayer({10.5f, 10.7f, 0.0f});
		// Steps once and forgets updates, so that messages from building and spawning are dropped
		// before the touch.
		Step();
		ForgetUpdates();
		Touch();
		EXPECT_TRUE(map_->GetItems()[item].picked_up);
		EXPECT_EQ(c.sounds, LinkedSounds());
		ForgetUpdates();
	}
}

TEST_F(ItemsTest, WeaponPickupSendsItsMessageAndBlendARefusedOneNothing)
{
	const uint32_t weapon = AddItem(10.5f, 10.5f, c_item_weapon2);
	const uint32_t health = AddItem(20.5f, 20.5f, c_item_small_health);
	BuildWithPlayer({10.5f, 10.5f, 0.0f});
	Step();
	// Discards the messages from spawning, so only the pickup's messages are compared below.
	PlayerMessageIds();
	Touch();
	EXPECT_TRUE(map_->GetItems()[weapon].picked_up);
	EXPECT_EQ((std::vector<uint8_t>{uint8_t(MessageId::PlayerItemPickup), uint8_t(MessageId::FullscreenBlendEffectBirth)}),
		PlayerMessageIds());

	ForgetUpdates();
	// The player moves onto the small health item while already at full health.
	player_->SetPosition({20.5f, 20.5f, 0.0f});
	Touch();
	EXPECT_FALSE(map_->GetItems()[health].picked_up) << "full health refuses it";
	EXPECT_TRUE(LinkedSounds().empty());
	EXPECT_TRUE(PlayerMessageIds().empty());
	Step();
	// After a step the refused item is still reported as not picked up.
	EXPECT_EQ(0, Updates<Messages::ItemState>()[health].picked_up);
}

TEST_F(ItemsTest, KeyIsTakenStartsItsLinksAndStopsBlocking)
{
	const uint8_t red_key = AddModelKind(0.2f, 141, 0, 0, 0, 1.0f, 1);
	const uint32_t key = AddIndexedModel(20, 20, red_key);
	const uint32_t procedure = AddProcedure(MapData::Procedure{});
	AddLink(LinkType::Link, 20, 20, uint16_t(procedure));
	BuildWithPlayer({5.5f, 5.5f, 0.0f});

	const Vec3 inside(20.5f, 20.6f, 0.0f);
	bool on_floor = false;
	MovementRestriction restriction;
	// Before pickup the key model blocks: collision moves a point placed inside it, and sight
	// across its cell is cut.
	EXPECT_NE(inside, CollideWithMap(*map_, inside, 0.9f, 0.234375f, Time::FromInternalRepresentation(100), on_floor, restriction));
	EXPECT_FALSE(map_->CanSee({19.5f, 20.5f, 0.5f}, {21.5f, 20.5f, 0.5f}));

	// Close enough for Touch to reach the key model at (20.5, 20.5).
	player_->SetPosition({20.5f, 20.85f, 0.0f});
	ForgetUpdates();
	Touch();
	EXPECT_TRUE(player_->HasRedKey());
	EXPECT_FALSE(player_->HasGreenKey());
	EXPECT_TRUE(map_->GetStaticModels()[key].picked);
	EXPECT_EQ((std::vector<uint8_t>{63}), LinkedSounds());
	// Taking the key fires the Link on its cell and puts the procedure into StartWait.
	EXPECT_EQ(State::StartWait, StateOf(procedure));

	// Gone for good: not an invisible obstacle for walking, shots or sight.
	EXPECT_EQ(inside, CollideWithMap(*map_, inside, 0.9f, 0.234375f, Time::FromInternalRepresentation(100), on_floor, restriction));
	EXPECT_EQ(MapHitResult::ObjectType::None,
		map_->TraceShot({19.5f, 20.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, 2.0f, 0).object_type);
	EXPECT_TRUE(map_->CanSee({19.5f, 20.5f, 0.5f}, {21.5f, 20.5f, 0.5f}));
	Step();
	// The next state update reports the key's model as no longer visible.
	EXPECT_EQ(0, Updates<Messages::StaticModelState>().back().visible);
}

TEST_F(ItemsTest, TouchLinksOfFloorsWallsAndModels)
{
	const uint32_t on_floor = AddProcedure(MapData::Procedure{});
	const uint32_t on_wall = AddProcedure(MapData::Procedure{});
	const uint32_t through_wall = AddProcedure(MapData::Procedure{});
	const uint32_t on_model = AddProcedure(MapData::Procedure{});
	MapData::Procedure long_door;
	long_door.speed = 1.0f;
	long_door.back_wait = 100.0f;
	const uint32_t returned = AddProcedure(long_door);
	AddLink(LinkType::Floor, 30, 30, uint16_t(on_floor));
	AddLink(LinkType::Floor, 64, 30, uint16_t(on_floor)); // outside the grid
	AddIndexedStaticWall(40, 30, 41.0f, 30.0f, 41.0f, 31.0f);
	AddLink(LinkType::Link, 40, 30, uint16_t(on_wall));
	AddIndexedStaticWall(40, 40, 41.0f, 40.0f, 41.0f, 41.0f, c_texture_walk_through);
	AddLink(LinkType::Link, 40, 40, uint16_t(through_wall));
	AddIndexedModel(50, 30, c_model_column);
	AddLink(LinkType::Link, 50, 30, uint16_t(on_model));
	AddLink(LinkType::ReturnF, 20, 20, uint16_t(returned));
	BuildWithPlayer({5.5f, 5.5f, 0.0f});
	// Starting the ReturnF procedure and stepping brings it to Forward before the touches.
	map_->StartProcedure(returned, now_, false);
	Step(10);
	ASSERT_EQ(State::Forward, StateOf(returned));

	const auto touch_at = [&](float x, float y)
	{
		now_ += Time::FromSeconds(3); // beyond the 2-second guard
		player_->SetPosition({x, y, 0.0f});
		Touch();
	};
	// 29.9 is 0.1 short of cell 30, so only the player's circle overlapping the cell triggers the
	// floor link.
	touch_at(29.9f, 30.5f); // the circle reaches into the cell
	EXPECT_EQ(State::StartWait, StateOf(on_floor));
	// The player is 0.35 from the wall line at x 41.
	touch_at(40.65f, 30.5f);
	EXPECT_EQ(State::StartWait, StateOf(on_wall)) << "within 0.390625 of the wall";
	touch_at(40.65f, 40.5f);
	EXPECT_EQ(State::Idle, StateOf(through_wall)) << "walk-through walls have no touch";
	// The player is 0.85 from the column's centre at y 30.5.
	touch_at(50.5f, 29.65f);
	EXPECT_EQ(State::StartWait, StateOf(on_model)) << "within the model's radius + 0.390625";
	// Touching the ReturnF link while its procedure runs Forward sends it Backward.
	touch_at(20.5f, 20.5f);
	EXPECT_EQ(State::Backward, StateOf(returned));
	// Touching beside the out-of-grid floor link at x 64 has to complete without reaching that
	// cell.
	touch_at(63.9f, 30.5f);
}

TEST_F(ItemsTest, BackpackJumpsSettlesAndIsPickedUp)
{
	AddModel(*map_data_, 40.5f, 40.5f, c_model_step); // a low model: the floor there is at 0.3
	BuildWithPlayer({5.5f, 5.5f, 0.0f});
	auto backpack = std::make_unique<Map::Backpack>();
	backpack->pos = {40.5f, 40.5f, 0.5f};
	backpack->armor = 2;
	backpack->ammo[1] = 4;
	// The backpack starts 0.2 above the low model's top at 0.3.
	map_->AddBackpack(std::move(backpack));
	Step();
	const std::vector<Messages::DynamicItemBirth> births = Updates<Messages::DynamicItemBirth>();
	ASSERT_EQ(1u, births.size());
	// A backpack is born with item type 0.
	EXPECT_EQ(0, births[0].item_type_id);

	const auto z = [&] { return MessagePositionToPosition(Updates<Messages::DynamicItemUpdate>().back().position).z; };
	Step(10);
	EXPECT_GT(z(), 0.55f) << "it jumps up first";
	StepSeconds(1.0f);
	EXPECT_NEAR(0.3f, z(), 1.0f / 256.0f) << "and lands on the low model";

	ForgetUpdates();
	// Standing on the model 0.2 from the backpack, the player collects its armor and ammo.
	player_->SetPosition({40.5f, 40.7f, 0.3f});
	Touch();
	EXPECT_EQ(2, player_->Armor());
	EXPECT_EQ(4, player_->Ammo(1));
	EXPECT_EQ((std::vector<uint8_t>{60}), LinkedSounds());
	ASSERT_EQ(1u, Updates<Messages::DynamicItemDeath>().size());
	// The death carries the same dynamic item id as the birth.
	EXPECT_EQ(int(births[0].item_id), int(Updates<Messages::DynamicItemDeath>()[0].item_id));
	ForgetUpdates();
	Step();
	// Once collected, the backpack sends no further updates.
	EXPECT_TRUE(Updates<Messages::DynamicItemUpdate>().empty());
}

} // namespace
} // namespace Varkhold
