/*
 * Ties one game session together: server messages update the map and player state, input turns
 * into camera motion and an outgoing PlayerMove, and the result is handed to sound and to the map,
 * minimap and HUD drawers. Loop runs the frame's logic and Draw renders from the same state. Both
 * are gated by a cutscene, which holds back sound and drawer map updates until it ends.
 * current_map_data_, map_state_, minimap_state_ and cutscene_ are cleared together by StopMap. The
 * drawers can be released and recreated, and the current map is reapplied to the new ones.
 */
#include "client/client.h"

#include "client/cutscene_player.h"
#include "client/map_state.h"
#include "common/log.h"
#include "common/math_utils.h"
#include "common/settings.h"
#include "net/message_encoding.h"
#include "net/peer_connection.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "resources/map_loader.h"
#include "sound/sound_engine.h"
#include "system/system_event.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// The height is clamped to 1 so that a zero-height viewport cannot divide by zero. For example,
// 640 × 480 gives 1.333.
float ViewportAspect(SharedDrawers& shared_drawers)
{
	const ViewportSize viewport = shared_drawers.GetMenu().GetViewportSize();
	return float(viewport.width) / float(std::max(1u, viewport.height));
}

constexpr float c_eye_height = 0.75f;
// A dead player's eye is lifted 1.4 above the body but never above z = 2.0. At z = 0.3 the eye is
// at 1.7, while at z = 1.0 it stops at 2.0, not 2.4.
constexpr float c_dead_eye_lift = 1.4f;
constexpr float c_dead_eye_max_z = 2.0f;

} // namespace

Client::Client(
	Settings& settings,
	CommandsProcessor& commands_processor,
	std::shared_ptr<const GameResources> game_resources,
	std::shared_ptr<MapLoader> map_loader,
	IDrawersFactory& drawers_factory,
	std::shared_ptr<SharedDrawers> shared_drawers,
	std::shared_ptr<Sound::SoundEngine> sound_engine,
	DrawLoadingCallback draw_loading_callback)
	: settings_(settings)
	, game_resources_(std::move(game_resources))
	, map_loader_(std::move(map_loader))
	, sound_engine_(std::move(sound_engine))
	, draw_loading_callback_(std::move(draw_loading_callback))
	, commands_(std::make_shared<CommandsMap>())
	, current_time_(Time::CurrentTime())
	, camera_controller_(settings, Vec3(0.0f, 0.0f, 0.0f), ViewportAspect(*shared_drawers))
	, shared_drawers_(std::move(shared_drawers))
	, weapon_state_(game_resources_)
{
	CreateDrawers(drawers_factory);

	// The lambda captures this, so the command acts on this Client's full_map_ flag.
	commands_->emplace("fullmap", [this](const CommandsArguments&) { FullMapCommand(); });
	commands_processor.RegisterCommands(commands_);
}

Client::~Client() = default;

void Client::CreateDrawers(IDrawersFactory& drawers_factory)
{
	map_drawer_ = drawers_factory.CreateMapDrawer();
	minimap_drawer_ = drawers_factory.CreateMinimapDrawer();
	hud_drawer_ = drawers_factory.CreateHudDrawer(shared_drawers_);
}

// A non-null connection replaces any earlier one without touching the map. Only a null connection
// also stops the map.
void Client::SetConnection(IConnectionPtr connection)
{
	if (connection != nullptr)
		connection_ = std::make_unique<PeerConnection>(std::move(connection));
	else
	{
		connection_.reset();
		StopMap();
	}
}

void Client::StopMap()
{
	// The drawers keep their last map.
	if (current_map_data_ != nullptr)
		SetMapForSound(nullptr);
	current_map_data_.reset();
	map_state_.reset();
	minimap_state_.reset();
	cutscene_.reset();
}

bool Client::Disconnected() const
{
	// This is true both when no connection was ever set and when the set one has dropped.
	return connection_ == nullptr || connection_->connection->IsDisconnected();
}

bool Client::PlayingCutscene() const
{
	return cutscene_ != nullptr && !cutscene_->IsOver();
}

void Client::ProcessEvents(const SystemEvents& events)
{
	// The cutscene sees the events first, but they still go on to drive the camera, weapon choice
	// and display toggles.
	if (cutscene_ != nullptr)
		cutscene_->Process(events);

	for (const SystemEvent& event : events)
	{
		if (event.type == SystemEvent::Type::MouseMove)
		{
			camera_controller_.ControllerRotate(event.event.mouse_move.dy, event.event.mouse_move.dx);
			continue;
		}
		if (event.type != SystemEvent::Type::Key || !event.event.key.pressed)
			continue;

		const KeyCode key = event.event.key.key_code;
		// This relies on K1 through K8 being consecutive codes: K3 gives index 2, which is taken
		// only if its ammo is nonzero and bit 1 << 2 is set in weapons_mask.
		if (key >= KeyCode::K1 && key <= KeyCode::K8)
		{
			const uint32_t weapon = uint32_t(key) - uint32_t(KeyCode::K1);
			if (player_state_.ammo[weapon] != 0 && (player_state_.weapons_mask & (1u << weapon)) != 0)
				requested_weapon_index_ = weapon;
		}
		else if (key == KeyCode::Tab)
			minimap_mode_ = !minimap_mode_;
		else if (key == KeyCode::Minus)
			small_hud_mode_ = false;
		else if (key == KeyCode::Equal)
			small_hud_mode_ = true;
	}
}

// The pause start is recorded once, and on resume the paused span joins pause_offset_. For
// example, pausing at wall time 10 s and resuming at 13 s adds 3 s, so wall time 14 s becomes game
// time 11 s. While paused, no messages are read and no PlayerMove is sent.
void Client::Loop(const InputState& input_state, bool paused)
{
	const Time now = Time::CurrentTime();
	if (paused)
	{
		// Nothing runs while paused; the game clock stands still.
		if (!paused_)
		{
			paused_ = true;
			pause_start_time_ = now;
		}
		return;
	}
	if (paused_)
	{
		paused_ = false;
		pause_offset_ += now - pause_start_time_;
	}
	current_time_ = now - pause_offset_;

	if (connection_ != nullptr)
	{
		// A dropped link clears the map on every frame but keeps connection_, so Disconnected()
		// goes on reporting true.
		if (connection_->connection->IsDisconnected())
			StopMap();
		else
			ProcessMessages();
	}

	if (cutscene_ != nullptr)
	{
		// Nothing moves and no PlayerMove goes out while the cutscene plays,
		// but what the server sent meanwhile still ages and expires.
		if (!cutscene_->IsOver())
		{
			if (map_state_ != nullptr)
				map_state_->Tick(current_time_);
			return;
		}
		// Sound and the drawers receive the map only here, once the cutscene is over.
		cutscene_.reset();
		SetMapForSound(current_map_data_);
		SetMapForDrawers();
	}

	const bool shoot_pressed = input_state.IsMouseButtonPressed(MouseButton::Left);
	shoot_pressed_ = shoot_pressed;

	camera_controller_.Tick(input_state);

	if (sound_engine_ != nullptr)
	{
		sound_engine_->SetHeadPosition(
			player_position_ + Vec3(0.0f, 0.0f, c_eye_height), camera_controller_.GetYaw(), camera_controller_.GetPitch());
		if (map_state_ != nullptr)
			sound_engine_->UpdateObjectsSounds(*map_state_);
	}

	hud_drawer_->SetPlayerState(player_state_, weapon_state_.CurrentWeaponIndex());

	ChooseFallbackWeapon();

	// The map state ticks before the minimap update, so the minimap reads this frame's state.
	if (map_state_ != nullptr)
		map_state_->Tick(current_time_);
	if (map_state_ != nullptr && minimap_state_ != nullptr)
		minimap_state_->Update(*map_state_, player_position_.xy(), camera_controller_.GetYaw());

	if (connection_ != nullptr)
		SendPlayerMove(input_state, shoot_pressed);
}

void Client::ProcessMessages()
{
	// The flag is cleared before and after extraction, so a value set during one extraction never
	// leaks into the next or into the rest of the frame.
	map_changed_in_extraction_ = false;
	connection_->extractor.ProcessMessages(*this);
	map_changed_in_extraction_ = false;
	// A broken stream both disconnects and stops the map, so the following frames see a
	// disconnected client with no map.
	if (!connection_->extractor.IsValid())
	{
		// The server is a peer too: a broken stream ends the game.
		Log::Info("Messages from server \"", connection_->connection->TextAddress(), "\" were broken, disconnecting");
		connection_->connection->Disconnect();
		StopMap();
	}
}

void Client::SendPlayerMove(const InputState& input_state, bool shoot_pressed)
{
	float move_direction = 0.0f, move_acceleration = 0.0f;
	camera_controller_.GetAcceleration(input_state, move_direction, move_acceleration);

	// The colour comes from cl_color, read with a default of 0. It is masked to its field width
	// before being shifted into flags.
	const uint8_t color = uint8_t(settings_.GetOrSetInt("cl_color", 0)) & Messages::PlayerMove::c_color_mask;

	Messages::PlayerMove message;
	// The view direction is the yaw turned by a quarter turn: yaw 0 is sent as π/2.
	message.view_direction = AngleToMessageAngle(camera_controller_.GetYaw() + c_pi * 0.5f);
	message.move_direction = AngleToMessageAngle(move_direction);
	message.acceleration = FractionToByte(move_acceleration, c_move_acceleration_fraction_factor);
	message.weapon_index = uint8_t(requested_weapon_index_);
	message.view_pitch = AngleToMessageAngle(camera_controller_.GetPitch());
	message.view_yaw = AngleToMessageAngle(camera_controller_.GetYaw());
	message.flags = uint8_t(
		(shoot_pressed ? Messages::PlayerMove::c_flag_shoot : 0) |
		(camera_controller_.JumpPressed() ? Messages::PlayerMove::c_flag_jump : 0) |
		(color << Messages::PlayerMove::c_color_shift));

	// One unreliable move goes out per unpaused frame, flushed at once rather than batched.
	connection_->sender.SendUnreliableMessage(message);
	connection_->sender.Flush();
}

// When the requested weapon has no ammo, the lowest owned weapon from index 1 up that has ammo is
// chosen, and 0 if none has. For example, with no ammo for weapon 1 and ammo only in owned weapon
// 3, the request becomes 3. Only the requested weapon's ammo is checked here, not whether it is
// owned.
void Client::ChooseFallbackWeapon()
{
	if (player_state_.ammo[requested_weapon_index_] != 0)
		return;

	for (uint32_t weapon = 1; weapon < PlayerState::c_weapon_count; ++weapon)
		if (player_state_.ammo[weapon] != 0 && (player_state_.weapons_mask & (1u << weapon)) != 0)
		{
			requested_weapon_index_ = weapon;
			return;
		}
	requested_weapon_index_ = 0;
}

void Client::Draw()
{
	// While a cutscene exists, even one that is over, it draws in place of the map and HUD.
	if (cutscene_ != nullptr)
	{
		cutscene_->Draw();
		return;
	}
	if (map_state_ == nullptr || current_map_data_ == nullptr)
		return;

	const bool alive = player_state_.health != 0;
	Vec3 camera_position = player_position_;
	if (alive)
		camera_position.z += c_eye_height + camera_controller_.GetEyeZShift();
	else
		camera_position.z = std::min(camera_position.z + c_dead_eye_lift, c_dead_eye_max_z);

	const Mat4 view_matrix = camera_controller_.GetViewRotationAndProjectionMatrix();
	const Mat4 projection_matrix = camera_controller_.GetProjectionMatrix();
	ViewClipPlanes clip_planes;
	camera_controller_.GetViewClipPlanes(camera_position, clip_planes);

	// A dead player sees the own body.
	map_drawer_->Draw(*map_state_, view_matrix, camera_position, clip_planes, alive ? player_monster_id_ : uint16_t(0));

	if (alive)
	{
		const float bob = camera_controller_.GetEyeZShift();
		const float pitch = camera_controller_.GetPitch();
		Mat4 shift;
		// The bob is scaled by a quarter and split by 0.75 of the pitch: at pitch 0 a bob of 0.04
		// moves the weapon 0.01 along z only.
		shift.Translate(Vec3(0.0f, 0.25f * bob * std::sin(0.75f * pitch), 0.25f * bob * std::cos(0.75f * pitch)));
		map_drawer_->DrawWeapon(
			weapon_state_, shift * projection_matrix, camera_position,
			pitch, camera_controller_.GetYaw(), player_state_.invisibility_shown);
	}

	// The blend is drawn after the weapon and before the minimap and HUD, so it covers the weapon
	// but not the overlays.
	map_drawer_->DrawActiveFullscreenBlend(*map_state_);

	if (minimap_mode_ && minimap_state_ != nullptr)
		minimap_drawer_->Draw(*map_state_, *minimap_state_, full_map_, player_position_.xy(), camera_controller_.GetYaw());

	if (settings_.GetOrSetBool("cl_crosshair", true))
		hud_drawer_->DrawCrosshair();

	hud_drawer_->DrawCurrentMessage(current_time_);

	if (small_hud_mode_)
		hud_drawer_->DrawSmallHud();
	else
		hud_drawer_->DrawHud(minimap_mode_, current_map_data_->map_name);
}

void Client::ReleaseDrawers()
{
	// The cutscene draws with the map drawer: it ends before the drawer goes.
	if (cutscene_ != nullptr)
	{
		cutscene_.reset();
		SetMapForSound(current_map_data_);
	}
	map_drawer_.reset();
	minimap_drawer_.reset();
	hud_drawer_.reset();
}

void Client::SetDrawers(IDrawersFactory& drawers_factory)
{
	CreateDrawers(drawers_factory);
	if (current_map_data_ != nullptr)
	{
		map_drawer_->SetMap(current_map_data_);
		minimap_drawer_->SetMap(current_map_data_);
	}
	// The aspect is refreshed because the new drawers may come with a different viewport size.
	camera_controller_.SetAspect(ViewportAspect(*shared_drawers_));
}

void Client::SetMapForDrawers()
{
	if (current_map_data_ == nullptr)
		return;
	map_drawer_->SetMap(current_map_data_);
	minimap_drawer_->SetMap(current_map_data_);
}

void Client::SetMapForSound(const std::shared_ptr<const MapData>& map_data)
{
	if (sound_engine_ != nullptr)
		sound_engine_->SetMap(map_data);
}

void Client::FullMapCommand()
{
	// The flag goes to the minimap drawer on each Draw.
	full_map_ = !full_map_;
	Log::Info(full_map_ ? "FULL MAP IS ON" : "FULL MAP IS OFF");
}

} // namespace Varkhold
