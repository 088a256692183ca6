#pragma once

#include "client/i_hud_drawer.h"
#include "client/player_state.h"
#include "resources/picture.h"

#include <memory>
#include <vector>

namespace Varkhold
{

struct GameResources;
class SharedDrawers;

// What both renderers' HUD drawers share: scale, player state and weapon, the
// timed level messages, the small HUD line, the keys and level block of the
// big HUD and the crosshair picture.
class HudDrawerBase : public IHudDrawer
{
public:
	static constexpr uint32_t c_crosshair_size = 17;

	HudDrawerBase(std::shared_ptr<const GameResources> game_resources, std::shared_ptr<SharedDrawers> shared_drawers);

	void SetMessage(const MapData::Message& message, Time current_time) override;
	void ResetMessage() override;
	void SetPlayerState(const PlayerState& player_state, uint32_t current_weapon_index) override;
	void DrawCurrentMessage(Time current_time) override;
	void DrawSmallHud() override;

	// Index 0 everywhere but the four arms of the cross.
	static void CreateCrosshairImage(CelPicture& out);

	uint32_t GetScale() const { return scale_; }

protected:
	// x: the left edge of the status bar.
	void DrawKeysAndStat(int x, const char* map_name);

	const std::shared_ptr<const GameResources> game_resources_;
	const std::shared_ptr<SharedDrawers> shared_drawers_;
	const uint32_t scale_;

	float current_message_duration_ = 0.0f;
	std::vector<MapData::Message::Text> current_message_lines_;
	Time current_message_start_; // 0: no message.

	uint32_t current_weapon_index_ = 0;
	PlayerState player_state_{};
};

} // namespace Varkhold
