/*
 * Turns the map's live state into network messages for clients.
 * SendMessagesForNewlyConnectedPlayer gives a newcomer one birth message for each monster, rocket
 * with a model, mine, backpack, light source and lit model. SendUpdateMessages is the per-update
 * stream: the state of every wall, model and item, the sprite effects, the monster states, the
 * queued events, and then rocket and backpack positions. The small builders in the anonymous
 * namespace fill each message type from one map record. Monster births and light births go through
 * the reliable channel in both paths; the other messages built here go unreliable.
 */
#include "server/map.h"

#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "net/message_sender.h"

#include <cmath>

namespace Varkhold
{

namespace
{

// Sends each record of a queue in vector order; an empty queue sends nothing.
template <typename Record>
void SendAllReliable(MessageSender& sender, const std::vector<Record>& messages)
{
	for (const Record& message : messages)
		sender.SendReliableMessage(message);
}

// Same as SendAllReliable, but through the unreliable channel.
template <typename Record>
void SendAllUnreliable(MessageSender& sender, const std::vector<Record>& messages)
{
	for (const Record& message : messages)
		sender.SendUnreliableMessage(message);
}

// RocketBirth and RocketState share these fields (packed: set through the message, never by reference).
template <typename Message>
void FillRocketState(const MapRocket& rocket, Message& message)
{
	message.rocket_id = rocket.rocket_id;
	// The message carries the rocket's previous position, not its current one.
	message.position = PositionToMessagePosition(rocket.previous_position);
	// VecToAngles writes the azimuth to angles[0] and the elevation to angles[1], and each is
	// encoded on its own.
	float angles[2];
	VecToAngles(rocket.normalized_direction, angles);
	message.azimuth = AngleToMessageAngle(angles[0]);
	message.elevation = AngleToMessageAngle(angles[1]);
}

// A type id past the end of the description table counts as having no model, so an unknown id is
// skipped instead of read out of range. An empty model file name also means no model.
bool HasRocketModel(const GameResources& resources, const uint8_t rocket_type)
{
	return rocket_type < resources.rockets_description.size() &&
		resources.rockets_description[rocket_type].model_file_name[0] != '\0';
}

// Brightness goes out as its whole part, kept within a byte as the events send it.
uint8_t BrightnessByte(const float brightness)
{
	// The negated test sends NaN to 0 as well as zero and negative values. For example, 300.7
	// gives 255, 12.9 gives 12 and -4 gives 0.
	if (!(brightness > 0.0f))
		return 0;
	return brightness >= 255.0f ? 255 : uint8_t(brightness);
}

Messages::DynamicItemBirth DynamicItemBirth(const uint16_t id, const Vec3& position, const uint8_t type)
{
	Messages::DynamicItemBirth message;
	message.item_id = id;
	message.position = PositionToMessagePosition(position);
	message.item_type_id = type;
	return message;
}

// action_parameter carries the light's turn-on time in milliseconds.
Messages::LightSourceBirth LightSourceBirth(const uint16_t id, const MapLightSource& light)
{
	Messages::LightSourceBirth message;
	message.light_source_id = id;
	message.position = Position2ToMessagePosition(light.pos);
	message.radius = CoordToMessageCoord(light.radius);
	message.brightness = BrightnessByte(light.brightness);
	message.action_parameter = light.turn_on_time_ms;
	return message;
}

// The model's index in static_models_ serves as the light's id on the client. The caller must pass
// a model whose light is not null.
Messages::ModelLightSourceBirth ModelLightSourceBirth(const size_t index, const MapStaticModel& model)
{
	Messages::ModelLightSourceBirth message;
	message.static_model_index = uint16_t(index);
	message.position = Position2ToMessagePosition(model.pos.xy());
	message.radius = CoordToMessageCoord(model.light->radius);
	message.brightness = BrightnessByte(model.light->brightness);
	return message;
}

Messages::DynamicWallState DynamicWallState(const size_t index, const MapDynamicWall& wall)
{
	Messages::DynamicWallState message;
	message.wall_index = uint16_t(index);
	message.vertex0 = Position2ToMessagePosition(wall.vert_pos[0]);
	message.vertex1 = Position2ToMessagePosition(wall.vert_pos[1]);
	message.z = CoordToMessageCoord(wall.z);
	message.texture_id = wall.texture_id;
	return message;
}

// visible is the inverse of picked, and animation_looped is 1 only in the Looped state.
Messages::StaticModelState StaticModelState(const size_t index, const MapStaticModel& model)
{
	Messages::StaticModelState message;
	message.static_model_index = uint16_t(index);
	message.position = PositionToMessagePosition(model.pos);
	message.angle = AngleToMessageAngle(model.angle);
	message.animation_frame = uint16_t(model.current_animation_frame);
	message.visible = model.picked ? 0 : 1;
	message.animation_looped = model.animation_state == StaticModelAnimationState::Looped ? 1 : 0;
	message.model_id = model.model_id;
	return message;
}

Messages::ItemState ItemState(const size_t index, const MapItem& item)
{
	Messages::ItemState message;
	message.item_index = uint16_t(index);
	message.z = CoordToMessageCoord(item.pos.z);
	// Items absent at this difficulty look picked up to the clients.
	message.picked_up = item.picked_up || !item.enabled ? 1 : 0;
	return message;
}

// The sixteen queues in their order, each with its channel.
template <typename Queues>
void SendEvents(MessageSender& sender, const Queues& events)
{
	SendAllReliable(sender, events.monster_birth);
	SendAllReliable(sender, events.monster_death);
	SendAllUnreliable(sender, events.rocket_birth);
	SendAllUnreliable(sender, events.rocket_death);
	SendAllUnreliable(sender, events.dynamic_item_birth);
	SendAllUnreliable(sender, events.dynamic_item_death);
	SendAllReliable(sender, events.light_source_birth);
	SendAllReliable(sender, events.light_source_death);
	SendAllReliable(sender, events.model_light_source_birth);
	SendAllReliable(sender, events.model_light_source_death);
	SendAllUnreliable(sender, events.particle_effect_birth);
	SendAllUnreliable(sender, events.fullscreen_blend_effect_birth);
	SendAllUnreliable(sender, events.monster_part_birth);
	SendAllUnreliable(sender, events.map_event_sound);
	SendAllUnreliable(sender, events.monster_linked_sound);
	SendAllUnreliable(sender, events.monster_sound);
}

// These are the item type ids that DynamicItemBirth sends for backpacks and for mines.
constexpr uint8_t c_backpack_item_type = 0;
constexpr uint8_t c_mine_item_type = 30;

} // namespace

// Built from the map's current containers rather than from events_. This lets a newcomer see
// objects whose birth events went out before it connected.
void Map::SendMessagesForNewlyConnectedPlayer(MessageSender& sender) const
{
	for (const auto& [id, monster] : monsters_)
	{
		Messages::MonsterBirth message;
		message.monster_id = id;
		// The id is written both on the birth message and on its embedded initial state.
		message.initial_state.monster_id = id;
		monster->BuildMonsterStateMessage(message.initial_state);
		sender.SendReliableMessage(message);
	}

	for (const Rocket& rocket : rockets_)
	{
		// Instant shots have no model: a client would keep them forever, as no death ever comes for them.
		if (!HasRocketModel(*resources_, rocket.rocket_type_id))
			continue;
		Messages::RocketBirth message;
		FillRocketState(rocket, message);
		message.rocket_type = rocket.rocket_type_id;
		sender.SendUnreliableMessage(message);
	}

	// Mines and backpacks both go out as dynamic items, told apart by item type. A mine's id comes
	// from the mine itself, a backpack's id from its map key.
	for (const Mine& mine : mines_)
		sender.SendUnreliableMessage(DynamicItemBirth(mine.id, mine.pos, c_mine_item_type));
	for (const auto& [id, backpack] : backpacks_)
		sender.SendUnreliableMessage(DynamicItemBirth(id, backpack->pos, c_backpack_item_type));

	for (const auto& [id, light] : light_sources_)
		sender.SendReliableMessage(LightSourceBirth(id, light));
	// A birth is sent only for models that currently carry a light.
	for (size_t i = 0; i < static_models_.size(); ++i)
		if (static_models_[i].light != nullptr)
			sender.SendReliableMessage(ModelLightSourceBirth(i, static_models_[i]));
}

// Sends the full state of every wall, model and item on each call, whether it changed or not, so
// the message count grows with the size of the map.
void Map::SendUpdateMessages(MessageSender& sender) const
{
	for (size_t i = 0; i < dynamic_walls_.size(); ++i)
		sender.SendUnreliableMessage(DynamicWallState(i, dynamic_walls_[i]));
	for (size_t i = 0; i < static_models_.size(); ++i)
		sender.SendUnreliableMessage(StaticModelState(i, static_models_[i]));
	for (size_t i = 0; i < items_.size(); ++i)
		sender.SendUnreliableMessage(ItemState(i, items_[i]));

	// Each sprite effect held in sprite_effects_ goes out as a birth message.
	for (const SpriteEffect& effect : sprite_effects_)
	{
		Messages::SpriteEffectBirth message;
		message.position = PositionToMessagePosition(effect.pos);
		message.effect_id = effect.effect_id;
		sender.SendUnreliableMessage(message);
	}

	for (const auto& [id, monster] : monsters_)
	{
		Messages::MonsterState message;
		message.monster_id = id;
		monster->BuildMonsterStateMessage(message);
		sender.SendUnreliableMessage(message);
	}

	// The method is const, so the event queues are only read here and stay as they are.
	SendEvents(sender, events_);

	// Unlike in the newcomer path, state messages go for every rocket here, including rockets
	// without a model.
	for (const Rocket& rocket : rockets_)
	{
		Messages::RocketState message;
		FillRocketState(rocket, message);
		sender.SendUnreliableMessage(message);
	}

	// Only backpacks get position updates. Mines are sent only as births here.
	for (const auto& [id, backpack] : backpacks_)
	{
		Messages::DynamicItemUpdate message;
		message.item_id = id;
		message.position = PositionToMessagePosition(backpack->pos);
		sender.SendUnreliableMessage(message);
	}
}

} // namespace Varkhold
