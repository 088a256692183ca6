/*
 * Shared base for server mechanics tests: it builds a hand-made MapData and runs a Map over it
 * with a fixed clock in steps of 0.01 s. After each step it sends the map's queued events into one
 * CollectingConnection and clears them. A second sender, passed to ProcessPlayerPosition through
 * Touch, catches what goes to the player alone, such as text messages. MessagesOf turns either
 * byte stream back into records of one message kind for the helpers that list sounds, particles
 * and texts. The helpers that add walls, models, procedures and links to the data and the cell
 * index are meant to run before Build.
 */
#pragma once

#include "net/message_sender.h"
#include "net/messages.h"
#include "server/map.h"
#include "test_map_data.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Varkhold::ServerTest
{

// Keeps every byte sent through it.
struct CollectingConnection final : IConnection
{
	// Both channels go into one buffer in send order.
	std::vector<uint8_t> bytes;
	void SendReliablePacket(const uint8_t* data, unsigned size) override { bytes.insert(bytes.end(), data, data + size); }
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override { bytes.insert(bytes.end(), data, data + size); }
	unsigned ReadRealiableData(uint8_t*, unsigned) override { return 0; }
	unsigned ReadUnrealiableData(uint8_t*, unsigned) override { return 0; }
	void Disconnect() override {}
	bool IsDisconnected() const override { return false; }
	std::string TextAddress() const override { return "collecting"; }
};

// The messages of one kind in a stream of whole messages.
template <typename Record>
std::vector<Record> MessagesOf(const std::vector<uint8_t>& bytes)
{
	std::vector<Record> result;
	for (size_t offset = 0; offset < bytes.size();)
	{
		const uint8_t id = bytes[offset];
		// A stream that ends inside a message, or holds an unknown id, fails the test and stops
		// the walk rather than reading past the end.
		if (!IsValidMessageId(id) || offset + c_message_sizes[id] > bytes.size())
		{
			ADD_FAILURE() << "broken message stream at " << offset;
			break;
		}
		if (id == uint8_t(Record::c_id))
		{
			Record record;
			// Copies the message's bytes straight into the record, so Record must match the layout
			// of its message.
			std::memcpy(&record, bytes.data() + offset, sizeof(Record));
			result.push_back(record);
		}
		offset += c_message_sizes[id];
	}
	return result;
}

// A hand-made level and a map over it, driven by fixed times, with one
// player whose messages and whose map updates are collected.
class MechanicsTest : public ::testing::Test
{
protected:
	using CommandId = MapData::Procedure::ActionCommandId;
	using LinkType = MapData::Link::Type;
	using IndexKind = MapData::IndexElement::Kind;

	// Internal time units: 100 are 0.01 s, so 10000 make a second.
	static constexpr int64_t c_step_units = 100; // 0.01 s

	void Build(GameMode mode = GameMode::SinglePlayer)
	{
		// The end callback only counts its calls in map_end_calls_.
		map_ = std::make_unique<Map>(c_difficulty_normal, mode, map_data_, resources_, now_, [this] { ++map_end_calls_; });
	}

	// Builds the map with a player standing at the position.
	void BuildWithPlayer(const Vec3& position, GameMode mode = GameMode::SinglePlayer)
	{
		Build(mode);
		player_ = std::make_shared<Player>(resources_, now_);
		// The position is set after spawning, so it overrides any start position.
		player_id_ = map_->SpawnPlayer(player_);
		player_->SetPosition(position);
	}

	void Step(int count = 1, int64_t units = c_step_units)
	{
		for (int i = 0; i < count; ++i)
		{
			now_ += Time::FromInternalRepresentation(units);
			map_->Tick(now_, Time::FromInternalRepresentation(units));
			// Events are taken after every tick, so each update lands in updates_ once and in tick
			// order.
			TakeUpdates();
		}
	}

	// Rounds to whole steps: 1.45 s gives int(145 + 0.5) = 145 steps.
	void StepSeconds(float seconds) { Step(int(seconds * 100.0f + 0.5f)); }

	// Steps until the procedure is in the state (so that the state began at now); false after max steps.
	bool StepUntil(uint32_t procedure, ProcedureMovementState state, int max_steps = 1000)
	{
		// Checks after each step, so on true the state was entered during the last step.
		for (int i = 0; i < max_steps; ++i)
		{
			Step();
			if (StateOf(procedure) == state)
				return true;
		}
		return false;
	}

	// Hands the map's queued events to the collected updates.
	void TakeUpdates()
	{
		// Sending, flushing and then clearing keeps an event from being sent twice; without the
		// clear the next step would send it again.
		map_->SendUpdateMessages(updates_sender_);
		updates_sender_.Flush();
		map_->ClearUpdateEvents();
	}

	void Touch()
	{
		// Position processing gets the player's own sender; whatever the map queues meanwhile is
		// taken into the updates.
		map_->ProcessPlayerPosition(now_, player_id_, player_sender_);
		TakeUpdates();
	}

	template <typename Record>
	std::vector<Record> Updates() const
	{
		return MessagesOf<Record>(updates_->bytes);
	}

	void ForgetUpdates() { updates_->bytes.clear(); }

	// The text messages the player was sent, and forgets them.
	std::vector<uint16_t> TakeTexts()
	{
		// Flushes first, so texts still held in the sender are counted; the bytes are then
		// cleared, so each call returns only new texts.
		player_sender_.Flush();
		std::vector<uint16_t> texts;
		for (const Messages::TextMessage& message : MessagesOf<Messages::TextMessage>(player_connection_->bytes))
			texts.push_back(uint16_t(message.text_message_id));
		player_connection_->bytes.clear();
		return texts;
	}

	std::vector<uint8_t> LinkedSounds() const
	{
		std::vector<uint8_t> sounds;
		for (const Messages::MonsterLinkedSound& message : Updates<Messages::MonsterLinkedSound>())
			sounds.push_back(message.sound_id);
		return sounds;
	}

	std::vector<uint8_t> MapSounds() const
	{
		std::vector<uint8_t> sounds;
		for (const Messages::MapEventSound& message : Updates<Messages::MapEventSound>())
			sounds.push_back(message.sound_id);
		return sounds;
	}

	std::vector<uint8_t> Particles() const
	{
		std::vector<uint8_t> kinds;
		for (const Messages::ParticleEffectBirth& message : Updates<Messages::ParticleEffectBirth>())
			kinds.push_back(message.effect);
		return kinds;
	}

	void SetCell(uint32_t x, uint32_t y, IndexKind kind, uint32_t index)
	{
		// The cell index is row-major: cell (x, y) is at x + y * MapData::c_size.
		map_data_->map_index[x + y * MapData::c_size] = MapData::IndexElement::Make(kind, index);
	}

	// A dynamic wall entered in the cell index at (x, y).
	uint32_t AddIndexedDynamicWall(uint32_t x, uint32_t y, float x0, float y0, float x1, float y1, uint8_t texture = c_texture_solid)
	{
		AddDynamicWall(*map_data_, x0, y0, x1, y1, texture);
		// The new wall is the last element, so its index is size - 1.
		const uint32_t index = uint32_t(map_data_->dynamic_walls.size() - 1);
		SetCell(x, y, IndexKind::DynamicWall, index);
		return index;
	}

	uint32_t AddIndexedStaticWall(uint32_t x, uint32_t y, float x0, float y0, float x1, float y1, uint8_t texture = c_texture_solid)
	{
		AddStaticWall(*map_data_, x0, y0, x1, y1, texture);
		const uint32_t index = uint32_t(map_data_->static_walls.size() - 1);
		SetCell(x, y, IndexKind::StaticWall, index);
		return index;
	}

	// A model placed at the center of the cell and entered in the index.
	uint32_t AddIndexedModel(uint32_t x, uint32_t y, uint8_t model_id, bool dynamic = false)
	{
		AddModel(*map_data_, float(x) + 0.5f, float(y) + 0.5f, model_id, 7, dynamic);
		const uint32_t index = uint32_t(map_data_->static_models.size() - 1);
		SetCell(x, y, IndexKind::StaticModel, index);
		return index;
	}

	uint8_t AddModelKind(float radius, int32_t kind, int32_t breakable, int32_t health, uint32_t sound, float z_max, uint32_t frames)
	{
		// The description and the model are appended together, so a kind has the same index in
		// models_description and in models, and that index is returned as its id.
		MapData::ModelDescription description{};
		description.radius = radius;
		description.params[2] = kind;
		description.params[3] = breakable;
		description.params[4] = health;
		description.event_sfx_number = sound;
		map_data_->models_description.push_back(description);
		Model model;
		model.z_max = z_max;
		model.frames_count = frames;
		map_data_->models.push_back(model);
		return uint8_t(map_data_->models_description.size() - 1);
	}

	// Copies the listed arguments into args in order; the rest stay zero from the
	// value-initialized command.
	static MapData::Procedure::ActionCommand Command(CommandId id, std::initializer_list<float> args)
	{
		MapData::Procedure::ActionCommand command{id, {}};
		size_t i = 0;
		for (const float arg : args)
			command.args[i++] = arg;
		return command;
	}

	uint32_t AddProcedure(const MapData::Procedure& procedure)
	{
		map_data_->procedures.push_back(procedure);
		return uint32_t(map_data_->procedures.size() - 1);
	}

	void AddLink(LinkType type, uint8_t x, uint8_t y, uint16_t procedure)
	{
		map_data_->links.push_back({type, procedure, x, y});
	}

	// Reads the movement state the map keeps for the procedure, not the MapData copy.
	ProcedureMovementState StateOf(uint32_t procedure) const { return map_->GetProcedures()[procedure].movement_state; }

	std::shared_ptr<MapData> map_data_ = MakeEmptyMapData();
	std::shared_ptr<GameResources> resources_ = MakeTestResources();
	// The clock starts at 10 s, and only Step moves it.
	Time now_ = Time::FromSeconds(10);
	std::unique_ptr<Map> map_;
	PlayerPtr player_;
	uint16_t player_id_ = 0;
	int map_end_calls_ = 0;
	// updates_ is declared before updates_sender_, and player_connection_ before player_sender_,
	// so each connection exists when its sender is constructed from it.
	std::shared_ptr<CollectingConnection> updates_ = std::make_shared<CollectingConnection>();
	MessageSender updates_sender_{updates_};
	std::shared_ptr<CollectingConnection> player_connection_ = std::make_shared<CollectingConnection>();
	MessageSender player_sender_{player_connection_};
};

} // namespace Varkhold::ServerTest
