/*
 * Declares the page that sets up and starts a network server. It holds the chosen map number,
 * difficulty, game mode and dedicated flag, plus two text fields for the TCP and UDP ports. It
 * draws and handles events through its MenuBase overrides.
 */
#pragma once

#include "host/menu_base.h"
#include "host/menu_text_field.h"
#include "server/game_mode.h"

namespace Varkhold
{

class HostCommands;

// "Start server": map, difficulty, game type, dedicated, the ports, and the start button.
class NetworkCreateServerMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 7;
	// The last of the seven rows, which are numbered 0 to 6.
	static constexpr uint32_t c_start_row = 6;
	// Map numbers run from c_min_map to c_max_map, 1 to 99, and map_number_ starts at the lower
	// bound.
	static constexpr uint32_t c_min_map = 1;
	static constexpr uint32_t c_max_map = 99;
	static constexpr size_t c_port_max_length = 7;

	NetworkCreateServerMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands);

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

private:
	void ProcessKey(KeyCode key);
	MenuTextField* GetCurrentField();
	MenuBase* StartServer();

	HostCommands& host_commands_;
	uint32_t current_row_ = 0;
	uint32_t map_number_ = 1;
	uint32_t difficulty_ = 1; // 0 easy, 1 normal, 2 hard
	GameMode game_type_ = GameMode::Deathmatch;
	bool dedicated_ = false;
	MenuTextField tcp_port_;
	MenuTextField udp_port_;
};

} // namespace Varkhold
