/*
 * Implements the client's message handlers, which the connection's extractor calls one message at
 * a time. World-state messages go straight to MapState and are dropped while no level is loaded.
 * Player messages update the client's own position, camera, state and weapon fields. Sound
 * messages look a monster up through MapState before reaching the sound engine. A level change
 * loads the new level, rebuilds MapState and MinimapState, and then either starts the level's
 * cutscene or hands the level to sound and drawers.
 */
#include "client/client.h"

#include "client/cutscene_player.h"
#include "client/map_state.h"
#include "common/log.h"
#include "common/math_utils.h"
#include "net/message_dispatch.h"
#include "net/message_encoding.h"
#include "net/peer_connection.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "resources/map_loader.h"
#include "sound/sound_engine.h"
#include "sound/sound_id.h"

namespace Varkhold
{

// Checked at compile time: HandledMessageIds<Client>() must equal c_client_message_ids, or the
// build stops.
static_assert(HandledMessageIds<Client>() == c_client_message_ids, "the client must handle ids 2 to 31");

// Takes a pointer to a MapState member, so this one template serves every forwarded message type.
template <typename Message>
void Client::ForwardToMapState(void (MapState::*handler)(const Message&), const Message& message)
{
	// World messages mean nothing without a map.
	if (map_state_ != nullptr)
		(map_state_.get()->*handler)(message);
}

void Client::ProcessMonsterState(const Messages::MonsterState& message) { ForwardToMapState(&MapState::ProcessMonsterState, message); }
void Client::ProcessDynamicWallState(const Messages::DynamicWallState& message) { ForwardToMapState(&MapState::ProcessDynamicWallState, message); }
void Client::ProcessItemState(const Messages::ItemState& message) { ForwardToMapState(&MapState::ProcessItemState, message); }
void Client::ProcessStaticModelState(const Messages::StaticModelState& message) { ForwardToMapState(&MapState::ProcessStaticModelState, message); }
void Client::ProcessSpriteEffectBirth(const Messages::SpriteEffectBirth& message) { ForwardToMapState(&MapState::ProcessSpriteEffectBirth, message); }
void Client::ProcessParticleEffectBirth(const Messages::ParticleEffectBirth& message) { ForwardToMapState(&MapState::ProcessParticleEffectBirth, message); }
void Client::ProcessFullscreenBlendEffectBirth(const Messages::FullscreenBlendEffectBirth& message) { ForwardToMapState(&MapState::ProcessFullscreenBlendEffectBirth, message); }
void Client::ProcessMonsterPartBirth(const Messages::MonsterPartBirth& message) { ForwardToMapState(&MapState::ProcessMonsterPartBirth, message); }
void Client::ProcessRocketState(const Messages::RocketState& message) { ForwardToMapState(&MapState::ProcessRocketState, message); }
void Client::ProcessRocketBirth(const Messages::RocketBirth& message) { ForwardToMapState(&MapState::ProcessRocketBirth, message); }
void Client::ProcessRocketDeath(const Messages::RocketDeath& message) { ForwardToMapState(&MapState::ProcessRocketDeath, message); }
void Client::ProcessDynamicItemBirth(const Messages::DynamicItemBirth& message) { ForwardToMapState(&MapState::ProcessDynamicItemBirth, message); }
void Client::ProcessDynamicItemUpdate(const Messages::DynamicItemUpdate& message) { ForwardToMapState(&MapState::ProcessDynamicItemUpdate, message); }
void Client::ProcessDynamicItemDeath(const Messages::DynamicItemDeath& message) { ForwardToMapState(&MapState::ProcessDynamicItemDeath, message); }
void Client::ProcessLightSourceBirth(const Messages::LightSourceBirth& message) { ForwardToMapState(&MapState::ProcessLightSourceBirth, message); }
void Client::ProcessLightSourceDeath(const Messages::LightSourceDeath& message) { ForwardToMapState(&MapState::ProcessLightSourceDeath, message); }
void Client::ProcessModelLightSourceBirth(const Messages::ModelLightSourceBirth& message) { ForwardToMapState(&MapState::ProcessModelLightSourceBirth, message); }
void Client::ProcessModelLightSourceDeath(const Messages::ModelLightSourceDeath& message) { ForwardToMapState(&MapState::ProcessModelLightSourceDeath, message); }
void Client::ProcessMonsterBirth(const Messages::MonsterBirth& message) { ForwardToMapState(&MapState::ProcessMonsterBirth, message); }
void Client::ProcessMonsterDeath(const Messages::MonsterDeath& message) { ForwardToMapState(&MapState::ProcessMonsterDeath, message); }

// Sets the position, the view yaw and the player's monster id, and resets the pitch to 0. Example:
// a direction that decodes to pi/2 gives camera yaw 0.
void Client::ProcessPlayerSpawn(const Messages::PlayerSpawn& message)
{
	player_position_ = MessagePositionToPosition(message.position);
	// The message carries the monster convention; the view's yaw 0 looks along +y.
	camera_controller_.SetAngles(MessageAngleToAngle(message.direction) - c_pi * 0.5f, 0.0f);
	// With this id, sounds linked to the player's own monster play as head sounds.
	player_monster_id_ = message.player_monster_id;
}

void Client::ProcessPlayerPosition(const Messages::PlayerPosition& message)
{
	player_position_ = MessagePositionToPosition(message.position);
	// Only the position and the camera speed change; the view angles are left as they are.
	camera_controller_.SetSpeed(MessageCoordToCoord(message.speed));
}

void Client::ProcessPlayerState(const Messages::PlayerState& message)
{
	// Replaces the whole state, so weapons and ammo granted locally by a pickup give way to the
	// server's values here.
	player_state_ = message;
}

void Client::ProcessPlayerWeapon(const Messages::PlayerWeapon& message)
{
	weapon_state_.ProcessPlayerWeapon(message);
}

void Client::ProcessPlayerItemPickup(const Messages::PlayerItemPickup& message)
{
	// An item id past the end of the item table is ignored.
	if (message.item_id >= game_resources_->items_description.size())
		return;

	// Weapon items carry the weapon number 1 to 8 as their item code.
	const int32_t weapon_number = game_resources_->items_description[message.item_id].params[2];
	if (weapon_number < 1 || weapon_number > int32_t(PlayerState::c_weapon_count))
		return;

	// Example: item code 3 gives weapon index 2, sets bit 0b100 of weapons_mask and makes weapon 2
	// the wanted one.
	const uint32_t weapon = uint32_t(weapon_number - 1);
	player_state_.weapons_mask |= uint8_t(1u << weapon);
	requested_weapon_index_ = weapon;
	// A picked-up weapon with no ammo gets 1, which lasts until the next PlayerState replaces
	// these values.
	if (player_state_.ammo[weapon] == 0)
		player_state_.ammo[weapon] = 1;
}

void Client::ProcessMapEventSound(const Messages::MapEventSound& message)
{
	// Without a sound engine, map sounds are dropped.
	if (sound_engine_ != nullptr)
		sound_engine_->PlayWorldSound(message.sound_id, MessagePositionToPosition(message.position));
}

void Client::ProcessMonsterLinkedSound(const Messages::MonsterLinkedSound& message)
{
	if (sound_engine_ == nullptr)
		return;
	const uint16_t monster_id = message.monster_id;
	// The player's own monster sounds at the listener's head, not at a place in the world.
	if (monster_id == player_monster_id_)
	{
		sound_engine_->PlayHeadSound(message.sound_id);
		return;
	}
	if (map_state_ == nullptr)
		return;
	// A sound for a monster the map does not know is dropped.
	const auto it = map_state_->GetMonsters().find(monster_id);
	if (it != map_state_->GetMonsters().end())
		sound_engine_->PlayMonsterLinkedSound(*it, message.sound_id);
}

void Client::ProcessMonsterSound(const Messages::MonsterSound& message)
{
	if (sound_engine_ == nullptr || map_state_ == nullptr)
		return;
	const auto it = map_state_->GetMonsters().find(uint16_t(message.monster_id));
	if (it != map_state_->GetMonsters().end())
		sound_engine_->PlayMonsterSound(*it, message.monster_sound_id);
}

void Client::ProcessTextMessage(const Messages::TextMessage& message)
{
	// Ignored before any level is loaded, and for ids past the end of the level's message list.
	if (current_map_data_ == nullptr || message.text_message_id >= current_map_data_->messages.size())
		return;
	hud_drawer_->SetMessage(current_map_data_->messages[message.text_message_id], current_time_);
	if (sound_engine_ != nullptr)
		sound_engine_->PlayHeadSound(Sound::c_text_message_sound);
}

void Client::ProcessMapChange(const Messages::MapChange& message)
{
	// Reports loading progress 0, 0.5, 0.8 and 1 under the name Client, but only when a callback
	// is set.
	const auto progress = [this](float value)
	{
		if (draw_loading_callback_)
			draw_loading_callback_(value, "Client");
	};

	// A level change reloads the level and rebuilds the drawers: one per loop,
	// so that a stream of them cannot stall a frame. A second one waits for
	// the next loop with all that follows it.
	if (map_changed_in_extraction_ && connection_ != nullptr)
	{
		// The extractor halts and keeps this message, so the next loop handles it first.
		connection_->extractor.StopAndKeepCurrentMessage();
		return;
	}
	// Set before loading, so a failed load still uses up this loop's level change.
	map_changed_in_extraction_ = true;

	Log::Info("Changing client map to ", uint32_t(message.map_number));
	progress(0.0f);

	std::shared_ptr<const MapData> map_data = map_loader_->LoadMap(message.map_number);
	if (map_data == nullptr)
	{
		// On a failed load, the previous level, its state and any restored minimap all stay.
		Log::Info("Error, server requested map, which does not exist on client");
		return;
	}

	// A cutscene of the previous level must not draw over the new one.
	cutscene_.reset();

	progress(0.5f);
	// The new MapState starts at current_time_. The old MapState and MinimapState are replaced.
	map_state_ = std::make_unique<MapState>(map_data, game_resources_, current_time_);
	minimap_state_ = std::make_unique<MinimapState>(map_data);

	// Saved wall visibility applies only to the level it was saved on. It is dropped once any
	// level loads, whether it matches or not.
	if (restored_minimap_ != std::nullopt && restored_minimap_->map_number == message.map_number)
		minimap_state_->SetState(restored_minimap_->static_walls, restored_minimap_->dynamic_walls);
	restored_minimap_.reset();

	progress(0.8f);
	// The old level's message is cleared before the text list it came from is replaced.
	hud_drawer_->ResetMessage();
	current_map_data_ = std::move(map_data);
	progress(1.0f);

	if (message.play_cutscene != 0)
	{
		const uint32_t map_number = message.map_number; // a packed member binds to no reference
		// The cutscene keeps the map drawer by reference and sets its scene level on it when it
		// finds one. A cutscene with no scene or no script is over at once and is dropped.
		cutscene_ = std::make_unique<CutscenePlayer>(
			game_resources_, *map_loader_, sound_engine_, shared_drawers_, *map_drawer_, map_number);
		if (cutscene_->IsOver())
			cutscene_.reset();
	}
	// cutscene_ was cleared above, so here it is set only by a cutscene started for this level.
	if (cutscene_ != nullptr)
	{
		// The level reaches sound and drawers when the cutscene is over.
		SetMapForSound(nullptr);
		return;
	}

	// Without a cutscene, the level goes to sound and drawers right away.
	SetMapForSound(current_map_data_);
	SetMapForDrawers();
}

} // namespace Varkhold
