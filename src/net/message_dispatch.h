#pragma once

#include "common/log.h"
#include "net/messages.h"

#include <cstdint>
#include <cstring>

namespace Varkhold
{

// How the extractor hands messages to a handler.
//
// A handler is any class with member functions named "Process" + the message
// name, each taking the record:
//     void ProcessPlayerMove(const Messages::PlayerMove& message);
//     void ProcessMonsterState(const Messages::MonsterState& message);
// A message whose function the handler lacks is logged as unknown and skipped;
// Dummy messages are skipped silently. The server's handler supplies only
// ProcessPlayerMove; the client's supplies the functions for ids 2 to 31.
// Both sides can check themselves at compile time:
//     static_assert(HandledMessageIds<Server>() == c_server_message_ids);

// Lists every message that may reach a handler (all but Dummy).
#define VARKHOLD_HANDLED_MESSAGES(X) \
	X(MonsterState) X(DynamicWallState) X(PlayerSpawn) X(PlayerPosition) X(PlayerState) X(PlayerWeapon) \
	X(PlayerItemPickup) X(ItemState) X(StaticModelState) X(SpriteEffectBirth) X(ParticleEffectBirth) \
	X(FullscreenBlendEffectBirth) X(MonsterPartBirth) X(MapEventSound) X(MonsterLinkedSound) X(MonsterSound) \
	X(RocketState) X(RocketBirth) X(RocketDeath) X(DynamicItemBirth) X(DynamicItemUpdate) X(DynamicItemDeath) \
	X(LightSourceBirth) X(LightSourceDeath) X(ModelLightSourceBirth) X(ModelLightSourceDeath) X(MapChange) \
	X(MonsterBirth) X(MonsterDeath) X(TextMessage) X(PlayerMove)

// Bit i set: the message of id i.
using MessageIdMask = uint64_t;

constexpr MessageIdMask c_server_message_ids = MessageIdMask(1) << unsigned(MessageId::PlayerMove);
// Ids 2 to 31.
constexpr MessageIdMask c_client_message_ids =
	((MessageIdMask(1) << unsigned(MessageId::PlayerMove)) - 1) & ~MessageIdMask(3);

void LogUnknownMessage(uint8_t id);

// The ids for which the handler has a function.
template <typename Handler>
constexpr MessageIdMask HandledMessageIds()
{
	MessageIdMask mask = 0;
#define VARKHOLD_HANDLED_BIT(Name) \
	if constexpr (requires(Handler& handler, const Messages::Name& message) { handler.Process##Name(message); }) \
		mask |= MessageIdMask(1) << unsigned(MessageId::Name);
	VARKHOLD_HANDLED_MESSAGES(VARKHOLD_HANDLED_BIT)
#undef VARKHOLD_HANDLED_BIT
	return mask;
}

// The message's id must be valid and its bytes complete (the extractor sees to both).
template <typename Handler>
void DispatchMessage(Handler& handler, const uint8_t* message)
{
	switch (MessageId(message[0]))
	{
#define VARKHOLD_DISPATCH_CASE(Name) \
	case MessageId::Name: \
		if constexpr (requires(const Messages::Name& record) { handler.Process##Name(record); }) \
		{ \
			Messages::Name record; \
			std::memcpy(&record, message, sizeof(record)); \
			handler.Process##Name(record); \
		} \
		else \
			LogUnknownMessage(message[0]); \
		break;
		VARKHOLD_HANDLED_MESSAGES(VARKHOLD_DISPATCH_CASE)
#undef VARKHOLD_DISPATCH_CASE
	default:
		break;
	}
}

} // namespace Varkhold
