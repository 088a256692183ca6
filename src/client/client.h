/*
 * Declares the client that turns a server connection's messages into local game state. Its
 * handlers update the player fields directly, forward world messages to a MapState, and on a level
 * change rebuild MapState and MinimapState and hand the level to sound and drawers. Loop sends the
 * player's move, and Draw renders through drawers made by an IDrawersFactory; ReleaseDrawers and
 * SetDrawers drop those drawers and make them again. Save and Load cover only the client's own
 * part: the chosen weapon, the minimap mode and the seen walls. Loaded walls wait in
 * restored_minimap_ until the next level change to the same level number.
 */
#pragma once

#include "client/draw_loading_callback.h"
#include "client/i_drawers_factory.h"
#include "client/minimap_state.h"
#include "client/movement_controller.h"
#include "client/player_state.h"
#include "client/shared_drawers.h"
#include "client/weapon_state.h"
#include "common/commands_processor.h"
#include "common/save_stream.h"
#include "common/time.h"
#include "net/connection.h"
#include "net/messages.h"
#include "system/system_event.h"

#include <memory>
#include <optional>

namespace Varkhold
{

struct GameResources;
struct MapData;
class MapLoader;
class MapState;
class CutscenePlayer;
class Settings;
struct PeerConnection;

namespace Sound
{
class SoundEngine;
}

// The player's side of a game: one connection to a server, the map state fed
// by its messages, one PlayerMove per frame, and the view drawn through the
// drawer interfaces.
class Client
{
public:
	// settings is stored as a reference and must outlive the client. Resources, the map loader,
	// the shared drawers and the sound engine are held as shared pointers. sound_engine may be
	// null: every sound call in the message handlers checks it first.
	Client(
		Settings& settings,
		CommandsProcessor& commands_processor,
		std::shared_ptr<const GameResources> game_resources,
		std::shared_ptr<MapLoader> map_loader,
		IDrawersFactory& drawers_factory,
		std::shared_ptr<SharedDrawers> shared_drawers,
		std::shared_ptr<Sound::SoundEngine> sound_engine,
		DrawLoadingCallback draw_loading_callback);
	~Client();

	Client(const Client&) = delete;
	Client& operator=(const Client&) = delete;

	// An empty connection disconnects and stops the map.
	void SetConnection(IConnectionPtr connection);
	void StopMap();
	bool Disconnected() const;
	bool PlayingCutscene() const;

	void ProcessEvents(const SystemEvents& events);
	void Loop(const InputState& input_state, bool paused);
	void Draw();

	// False when there is nothing to save (no map); then nothing is written.
	bool Save(SaveLoadBuffer& buffer, SaveComment& out_comment);
	// position: where the client's part begins; moved past it.
	// A missing or damaged part keeps the defaults and returns false.
	bool Load(const SaveLoadBuffer& buffer, uint32_t& position);

	// Bracket a video restart.
	void ReleaseDrawers();
	void SetDrawers(IDrawersFactory& drawers_factory);

	// Message handlers, called by the connection's extractor.
	void ProcessMonsterState(const Messages::MonsterState& message);
	void ProcessDynamicWallState(const Messages::DynamicWallState& message);
	void ProcessPlayerSpawn(const Messages::PlayerSpawn& message);
	void ProcessPlayerPosition(const Messages::PlayerPosition& message);
	void ProcessPlayerState(const Messages::PlayerState& message);
	void ProcessPlayerWeapon(const Messages::PlayerWeapon& message);
	void ProcessPlayerItemPickup(const Messages::PlayerItemPickup& message);
	void ProcessItemState(const Messages::ItemState& message);
	void ProcessStaticModelState(const Messages::StaticModelState& message);
	void ProcessSpriteEffectBirth(const Messages::SpriteEffectBirth& message);
	void ProcessParticleEffectBirth(const Messages::ParticleEffectBirth& message);
	void ProcessFullscreenBlendEffectBirth(const Messages::FullscreenBlendEffectBirth& message);
	void ProcessMonsterPartBirth(const Messages::MonsterPartBirth& message);
	void ProcessMapEventSound(const Messages::MapEventSound& message);
	void ProcessMonsterLinkedSound(const Messages::MonsterLinkedSound& message);
	void ProcessMonsterSound(const Messages::MonsterSound& message);
	void ProcessRocketState(const Messages::RocketState& message);
	void ProcessRocketBirth(const Messages::RocketBirth& message);
	void ProcessRocketDeath(const Messages::RocketDeath& message);
	void ProcessDynamicItemBirth(const Messages::DynamicItemBirth& message);
	void ProcessDynamicItemUpdate(const Messages::DynamicItemUpdate& message);
	void ProcessDynamicItemDeath(const Messages::DynamicItemDeath& message);
	void ProcessLightSourceBirth(const Messages::LightSourceBirth& message);
	void ProcessLightSourceDeath(const Messages::LightSourceDeath& message);
	void ProcessModelLightSourceBirth(const Messages::ModelLightSourceBirth& message);
	void ProcessModelLightSourceDeath(const Messages::ModelLightSourceDeath& message);
	// Loads at most one level per loop. A second MapChange in the same loop halts the extractor,
	// so it is handled again in the next loop.
	void ProcessMapChange(const Messages::MapChange& message);
	void ProcessMonsterBirth(const Messages::MonsterBirth& message);
	void ProcessMonsterDeath(const Messages::MonsterDeath& message);
	void ProcessTextMessage(const Messages::TextMessage& message);

	// Read access for tests and the host.
	const Vec3& GetPlayerPosition() const { return player_position_; }
	uint16_t GetPlayerMonsterId() const { return player_monster_id_; }
	const PlayerState& GetPlayerState() const { return player_state_; }
	uint32_t GetWantedWeapon() const { return requested_weapon_index_; }
	Time GetCurrentTime() const { return current_time_; }
	// Null until the first level change loads a level.
	const MapState* GetMapState() const { return map_state_.get(); }
	const MinimapState* GetMinimapState() const { return minimap_state_.get(); }
	const MovementController& GetMovementController() const { return camera_controller_; }
	bool MinimapShown() const { return minimap_mode_; }
	bool SmallHud() const { return small_hud_mode_; }
	bool FullMap() const { return full_map_; }

private:
	// Minimap visibility read by Load. It is kept until a level change to map_number applies it,
	// and any loaded level drops it.
	struct RestoredMinimap
	{
		uint32_t map_number = 0;
		MinimapState::WallsVisibility static_walls;
		MinimapState::WallsVisibility dynamic_walls;
	};

	// Calls the given MapState member handler only while a level is loaded; otherwise the message
	// is dropped.
	template <typename Message>
	void ForwardToMapState(void (MapState::*handler)(const Message&), const Message& message);

	void ProcessMessages();
	void SendPlayerMove(const InputState& input_state, bool shoot_pressed);
	void ChooseFallbackWeapon();
	void SetMapForDrawers();
	void SetMapForSound(const std::shared_ptr<const MapData>& map_data);
	void CreateDrawers(IDrawersFactory& drawers_factory);
	void FullMapCommand();

	// A reference, so the Settings object must outlive the client.
	Settings& settings_;
	const std::shared_ptr<const GameResources> game_resources_;
	const std::shared_ptr<MapLoader> map_loader_;
	const std::shared_ptr<Sound::SoundEngine> sound_engine_;
	const DrawLoadingCallback draw_loading_callback_;
	const CommandsMapPtr commands_;

	std::unique_ptr<PeerConnection> connection_;
	bool map_changed_in_extraction_ = false; // one level change per loop

	Time current_time_;
	Time pause_offset_;
	Time pause_start_time_;
	bool paused_ = false;

	Vec3 player_position_;
	uint16_t player_monster_id_ = 0;
	PlayerState player_state_{};
	// An index from 0 below PlayerState::c_weapon_count. Both a weapon pickup and Load set it, and
	// Load turns an out-of-range saved value into 0.
	uint32_t requested_weapon_index_ = 0;
	// Holds the view angles and speed: PlayerSpawn sets the angles and PlayerPosition sets the
	// speed.
	MovementController camera_controller_;

	bool minimap_mode_ = false;
	bool small_hud_mode_ = false;
	bool full_map_ = false;

	const std::shared_ptr<SharedDrawers> shared_drawers_;
	IMapDrawerPtr map_drawer_;
	IMinimapDrawerPtr minimap_drawer_;

	// Data of the loaded level. Text messages are looked up in it, and Save writes nothing while
	// it is null.
	std::shared_ptr<const MapData> current_map_data_;
	// Replaced as a whole on each level change, so MapState pointers taken earlier end with the
	// old level.
	std::unique_ptr<MapState> map_state_;
	std::unique_ptr<MinimapState> minimap_state_;
	std::optional<RestoredMinimap> restored_minimap_;
	WeaponState weapon_state_;
	bool shoot_pressed_ = false;

	// Shows text messages; it is reset on each level change.
	IHudDrawerPtr hud_drawer_;

	// Only while a cutscene plays. Last: it refers to the map drawer.
	std::unique_ptr<CutscenePlayer> cutscene_;
};

} // namespace Varkhold
