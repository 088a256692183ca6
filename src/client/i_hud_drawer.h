/*
 * Interface for drawing the HUD: SetMessage, ResetMessage and SetPlayerState hand the drawer its
 * data, and the Draw calls paint the crosshair, the current message and the small or big status
 * bar.
 */
#pragma once

#include "client/player_state.h"
#include "common/time.h"
#include "resources/map_data.h"

#include <cstdint>

namespace Varkhold
{

class IHudDrawer
{
public:
	virtual ~IHudDrawer() = default;

	virtual void SetMessage(const MapData::Message& message, Time current_time) = 0;
	virtual void ResetMessage() = 0;
	virtual void SetPlayerState(const PlayerState& player_state, uint32_t current_weapon_index) = 0;
	virtual void DrawCrosshair() = 0;
	virtual void DrawCurrentMessage(Time current_time) = 0;
	// The big status bar.
	virtual void DrawHud(bool minimap_shown, const char* map_name) = 0;
	virtual void DrawSmallHud() = 0;
};

} // namespace Varkhold
