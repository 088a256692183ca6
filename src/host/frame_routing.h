#pragma once

#include "system/system_event.h"

#include <array>
#include <cstdint>
#include <string>

namespace Varkhold
{

// What the host itself does with one frame's events; the events still go on to
// their receivers afterwards.
struct HostKeyActions
{
	bool quit = false;
	uint32_t console_toggles = 0; // pressed back-quote keys
	bool flip_pause = false; // an odd number of Pause presses in a single-player game
};

HostKeyActions ScanHostKeys(const SystemEvents& events, bool single_player_game_running);

// The state one frame's routing depends on.
struct FrameRoutingInput
{
	bool console_active = false; // a console exists and is (at least partly) out
	bool menu_open = false; // a menu exists and is open
	bool client_exists = false;
	bool cutscene = false; // the client plays a cutscene
	bool single_player_game_running = false;
	bool paused_by_user = false;
};

struct FrameRouting
{
	bool console_active = false;
	bool menu_active = false; // open and not under the console
	bool paused = false;
	bool relative_mouse = false;
	bool events_to_console = false;
	bool events_to_menu = false; // to the menu, when there is one
	bool events_to_client = false;
	bool server_paused = false;
	bool client_input_released = false; // the client gets an all-up input state
	bool draw_pause_picture = false;
};

FrameRouting ComputeFrameRouting(const FrameRoutingInput& input);

// The two lines shown with cl_draw_fps: the frame rate and the frame time.
std::array<std::string, 2> FormatFpsLines(float frames_per_second);

} // namespace Varkhold
