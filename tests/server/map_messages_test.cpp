/*
 * Tests the order and channel of the update messages that a server Map sends through a
 * MessageSender. ChannelsConnection stores reliable and unreliable bytes apart, and IdsOf and All
 * decode them by stepping over each message's fixed size from c_message_sizes. MapMessagesTest
 * builds one map with a door wall, models, items, a procedure that lights a lamp, a monster and a
 * player spawn. The tests then queue events and compare the ids sent by SendUpdateMessages and by
 * the join burst of SendMessagesForNewlyConnectedPlayer. ClearUpdateEvents between loops separates
 * one-off events from states that are sent again.
 */
#include "server/map.h"

#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "net/message_sender.h"
#include "test_map_data.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace Varkhold
{
namespace
{

using namespace ServerTest;
using Id = MessageId;

// Keeps the two channels apart.
struct ChannelsConnection final : IConnection
{
	// Each send appends raw bytes, so a whole loop can be decoded afterwards.
	std::vector<uint8_t> reliable, unreliable;
	void SendReliablePacket(const uint8_t* data, unsigned size) override { reliable.insert(reliable.end(), data, data + size); }
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override { unreliable.insert(unreliable.end(), data, data + size); }
	// Reads return nothing; these tests only send.
	unsigned ReadRealiableData(uint8_t*, unsigned) override { return 0; }
	unsigned ReadUnrealiableData(uint8_t*, unsigned) override { return 0; }
	void Disconnect() override {}
	bool IsDisconnected() const override { return false; }
	std::string TextAddress() const override { return "channels"; }
	void Clear()
	{
		reliable.clear();
		unreliable.clear();
	}
};

// Returns the ids in send order: each message's first byte is its id, and c_message_sizes gives
// how far to skip to the next one.
std::vector<Id> IdsOf(const std::vector<uint8_t>& bytes)
{
	std::vector<Id> ids;
	for (size_t offset = 0; offset < bytes.size(); offset += c_message_sizes[bytes[offset]])
		ids.push_back(Id(bytes[offset]));
	return ids;
}

// Copies out every message whose id equals Record::c_id, using memcpy of sizeof(Record) bytes
// straight from the stream.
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

// A door wall, a breakable model, a model and an item only on hard, a lamp model
// that a procedure lights, a light source of the same procedure, one monster and
// the player's start.
class MapMessagesTest : public ::testing::Test
{
protected:
	using CommandId = MapData::Procedure::ActionCommandId;

	void SetUp() override
	{
		AddDynamicWall(*map_data_, 10.0f, 10.0f, 11.0f, 10.0f, c_texture_solid);
		AddModel(*map_data_, 20.5f, 20.5f, c_model_breakable);
		AddModel(*map_data_, 22.5f, 20.5f, c_model_column, c_difficulty_hard);
		AddModel(*map_data_, 24.5f, 20.5f, c_model_lamp);
		// Puts the lamp model, index 2, into the map index at cell (24, 20), which the Light
		// command below targets.
		map_data_->map_index[24 + 20 * MapData::c_size] = MapData::IndexElement::Make(MapData::IndexElement::StaticModel, 2);
		map_data_->items.push_back({30.5f, 30.5f, 0.0f, c_item_armor, c_difficulty_normal});
		map_data_->items.push_back({31.5f, 30.5f, 0.0f, c_item_armor, c_difficulty_hard});
		MapData::Procedure procedure;
		procedure.speed = 10.0f;
		// Per the join-burst checks, Source makes a light at (6, 23) with brightness 200 and
		// action parameter 7, and Light gives the model at cell (24, 20) brightness 90.
		procedure.action_commands = {Command(CommandId::Source, {6, 23, 12, 200, 7}), Command(CommandId::Light, {24, 20, 100, 512, 90})};
		map_data_->procedures.push_back(procedure);
		AddMonster(*map_data_, 40.5f, 40.5f, 1);
		AddSpawn(*map_data_, 5.5f, 5.5f, 0);

		map_ = std::make_unique<Map>(c_difficulty_normal, GameMode::SinglePlayer, map_data_, resources_, now_, Map::MapEndCallback());
		// The player spawns here, so its birth is queued together with the monster's.
		player_id_ = map_->SpawnPlayer(std::make_shared<Player>(resources_, now_));
	}

	static MapData::Procedure::ActionCommand Command(CommandId id, std::initializer_list<float> args)
	{
		// The args are value-initialised, so unused argument slots stay zero.
		MapData::Procedure::ActionCommand command{id, {}};
		size_t i = 0;
		for (const float arg : args)
			command.args[i++] = arg;
		return command;
	}

	void Send()
	{
		map_->SendUpdateMessages(sender_);
		sender_.Flush();
	}

	void Step()
	{
		now_ += Time::FromInternalRepresentation(100);
		map_->Tick(now_, Time::FromInternalRepresentation(100));
	}

	std::shared_ptr<MapData> map_data_ = MakeEmptyMapData();
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
	Time now_ = Time::FromSeconds(3);
	std::unique_ptr<Map> map_;
	uint16_t player_id_ = 0;
	std::shared_ptr<ChannelsConnection> connection_ = std::make_shared<ChannelsConnection>();
	MessageSender sender_{connection_};
};

TEST_F(MapMessagesTest, OneLoopInItsOrderAndChannels)
{
	// Events queued in a mixed order go out grouped by kind, each kind in queue order.
	map_->PlayMonsterSound(2, 4);
	map_->PlayMonsterLinkedSound(player_id_, 60);
	map_->PlayMapEventSound(Vec3(1.0f, 2.0f, 1.0f), 40);
	map_->SpawnMonsterBodyPart(1, 2, Vec3(40.5f, 40.5f, 1.2f), 0.0f);
	map_->AddParticleEffect(Vec3(3.0f, 3.0f, 0.5f), 1);
	map_->PlayMonsterSound(2, 6);
	map_->Shoot(player_id_, 1, Vec3(5.5f, 5.5f, 0.5f), Vec3(1.0f, 0.0f, 0.0f), now_);
	map_->Shoot(player_id_, 0, Vec3(5.5f, 5.5f, 0.5f), Vec3(0.0f, 1.0f, 0.0f), now_);
	map_->PlantMine(player_id_, Vec3(7.0f, 7.0f, 0.0f), now_);
	auto backpack = std::make_unique<Map::Backpack>();
	backpack->pos = Vec3(8.0f, 8.0f, 0.5f);
	map_->AddBackpack(std::move(backpack));
	// A single Send covers everything queued above.
	Send();

	EXPECT_EQ((std::vector<Id>{Id::MonsterBirth, Id::MonsterBirth}), IdsOf(connection_->reliable))
		<< "the monster's birth at construction, the player's at its spawn";
	// Unreliable order: the states of walls, models, items and monsters come first, then births,
	// one-shot effects and sounds, then rocket and dynamic-item updates. The two shots give one
	// RocketBirth but two RocketStates, and the mine and backpack give two births but one
	// DynamicItemUpdate.
	EXPECT_EQ((std::vector<Id>{Id::DynamicWallState,
				  Id::StaticModelState, Id::StaticModelState, Id::StaticModelState,
				  Id::ItemState, Id::ItemState,
				  Id::MonsterState, Id::MonsterState,
				  Id::RocketBirth,
				  Id::DynamicItemBirth, Id::DynamicItemBirth,
				  Id::ParticleEffectBirth, Id::MonsterPartBirth, Id::MapEventSound, Id::MonsterLinkedSound,
				  Id::MonsterSound, Id::MonsterSound,
				  Id::RocketState, Id::RocketState,
				  Id::DynamicItemUpdate}),
		IdsOf(connection_->unreliable));

	const auto sounds = All<Messages::MonsterSound>(connection_->unreliable);
	EXPECT_EQ(4, sounds[0].monster_sound_id);
	EXPECT_EQ(6, sounds[1].monster_sound_id);
	const auto items = All<Messages::ItemState>(connection_->unreliable);
	EXPECT_EQ(0, items[0].picked_up);
	EXPECT_EQ(1, items[1].picked_up) << "absent on this difficulty: reported as picked up";
	const auto models = All<Messages::StaticModelState>(connection_->unreliable);
	EXPECT_EQ(c_model_breakable, models[0].model_id);
	EXPECT_EQ(255, models[1].model_id) << "absent on this difficulty";
	const auto dynamic_items = All<Messages::DynamicItemBirth>(connection_->unreliable);
	// The mine is born first with type 30, then the backpack with type 0.
	EXPECT_EQ(30, dynamic_items[0].item_type_id);
	EXPECT_EQ(0, dynamic_items[1].item_type_id);

	// Sent once: the next loop has only the states.
	map_->ClearUpdateEvents();
	connection_->Clear();
	Send();
	EXPECT_TRUE(connection_->reliable.empty());
	const std::vector<Id> ids = IdsOf(connection_->unreliable);
	// After ClearUpdateEvents the reliable births are not resent and none of the one-off
	// unreliable kinds appear.
	for (const Id id : {Id::RocketBirth, Id::DynamicItemBirth, Id::ParticleEffectBirth, Id::MonsterSound})
		EXPECT_EQ(0, std::count(ids.begin(), ids.end(), id)) << int(id);
}

TEST_F(MapMessagesTest, JoinBurstInOrderWithoutInstantShots)
{
	// Starting the procedure and stepping runs its Source and Light commands, which create the two
	// light births.
	map_->StartProcedure(0, now_, false);
	Step(); // the lights go on
	map_->ClearUpdateEvents();
	map_->Shoot(player_id_, 0, Vec3(5.5f, 5.5f, 0.5f), Vec3(0.0f, 1.0f, 0.0f), now_);
	map_->Shoot(player_id_, 1, Vec3(5.5f, 5.5f, 0.5f), Vec3(1.0f, 0.0f, 0.0f), now_);
	auto backpack = std::make_unique<Map::Backpack>();
	backpack->pos = Vec3(8.0f, 8.0f, 0.5f);
	map_->AddBackpack(std::move(backpack));
	map_->PlantMine(player_id_, Vec3(7.0f, 7.0f, 0.0f), now_);

	map_->SendMessagesForNewlyConnectedPlayer(sender_);
	sender_.Flush();
	// The join burst carries reliable births for the monster, the player and both lights, and
	// unreliable births for the rocket, the mine and the backpack, with no states or sounds.
	EXPECT_EQ((std::vector<Id>{Id::MonsterBirth, Id::MonsterBirth, Id::LightSourceBirth, Id::ModelLightSourceBirth}),
		IdsOf(connection_->reliable));
	EXPECT_EQ((std::vector<Id>{Id::RocketBirth, Id::DynamicItemBirth, Id::DynamicItemBirth}), IdsOf(connection_->unreliable))
		<< "the bullet gets no birth: no death would ever come for it";

	const auto births = All<Messages::MonsterBirth>(connection_->reliable);
	EXPECT_EQ(2, int(births[0].monster_id));
	// The second birth is the player's, and its id matches the one SpawnPlayer returned.
	EXPECT_EQ(player_id_, uint16_t(births[1].initial_state.monster_id));
	// Only the weapon-1 shot appears, as rocket type 1.
	EXPECT_EQ(1, All<Messages::RocketBirth>(connection_->unreliable)[0].rocket_type);
	const auto dynamic_items = All<Messages::DynamicItemBirth>(connection_->unreliable);
	EXPECT_EQ(30, dynamic_items[0].item_type_id) << "mines first";
	EXPECT_EQ(0, dynamic_items[1].item_type_id);
	const auto light = All<Messages::LightSourceBirth>(connection_->reliable)[0];
	EXPECT_EQ(Vec2(6.0f, 23.0f), Message2PositionToPosition(light.position));
	EXPECT_EQ(200, light.brightness);
	EXPECT_EQ(7, int(light.action_parameter));
	const auto model_light = All<Messages::ModelLightSourceBirth>(connection_->reliable)[0];
	EXPECT_EQ(2, int(model_light.static_model_index));
	EXPECT_EQ(90, model_light.brightness);
}

TEST_F(MapMessagesTest, DestroyedModelReportsItsBrokenForm)
{
	// A destroyed breakable model is reported with the next model id and stays visible.
	map_->DestroyModel(0);
	Send();
	const auto models = All<Messages::StaticModelState>(connection_->unreliable);
	EXPECT_EQ(c_model_breakable + 1, models[0].model_id);
	EXPECT_EQ(1, models[0].visible);
}

} // namespace
} // namespace Varkhold
