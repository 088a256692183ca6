/*
 * Turns one frame's events and state into the host's decisions. ScanHostKeys picks out quit
 * requests, console toggles and pause flips. ComputeFrameRouting works out which receivers get
 * events, whether the mouse is relative and what is paused, from the console, menu, client and
 * pause state. FormatFpsLines builds the two frame-rate text lines. All three depend only on their
 * arguments, and the host calls them each frame.
 */
#include "host/frame_routing.h"

#include <cstdio>

namespace Varkhold
{

HostKeyActions ScanHostKeys(const SystemEvents& events, bool single_player_game_running)
{
	HostKeyActions actions;
	for (const SystemEvent& event : events)
	{
		if (event.type == SystemEvent::Type::Quit)
		{
			actions.quit = true;
			continue;
		}
		if (event.type != SystemEvent::Type::Key || !event.event.key.pressed)
			continue;
		// Each back-quote press counts, so two presses in one frame toggle the console twice and
		// leave it as it was.
		if (event.event.key.key_code == KeyCode::BackQuote)
			++actions.console_toggles;
		else if (event.event.key.key_code == KeyCode::Pause && single_player_game_running)
			actions.flip_pause = !actions.flip_pause;
	}
	return actions;
}

FrameRouting ComputeFrameRouting(const FrameRoutingInput& input)
{
	FrameRouting routing;
	routing.console_active = input.console_active;
	// The console comes first: with both open the menu is not active, yet its open state still
	// pauses the game on the next line.
	routing.menu_active = !input.console_active && input.menu_open;
	// An open menu pauses a single-player game even under the console.
	routing.paused = input.paused_by_user || (input.single_player_game_running && input.menu_open);
	routing.relative_mouse = !routing.menu_active && !routing.console_active;

	routing.events_to_console = routing.console_active;
	routing.events_to_menu = !routing.console_active && !input.cutscene;
	// Example: during a cutscene with nothing open the client still gets events, while the menu
	// gets none, because events_to_menu excludes cutscenes.
	routing.events_to_client =
		!routing.console_active && input.client_exists && !routing.menu_active && !routing.paused;

	// A cutscene pauses the server but not the client, whose paused flag leaves the cutscene out.
	routing.server_paused = routing.paused || input.cutscene;
	routing.client_input_released = routing.menu_active || routing.console_active;
	routing.draw_pause_picture = input.paused_by_user;
	return routing;
}

std::array<std::string, 2> FormatFpsLines(float frames_per_second)
{
	char fps_line[32];
	std::snprintf(fps_line, sizeof(fps_line), "fps: %02.2f", double(frames_per_second));
	// No frame rate yet (the first second): the frame time shows as infinite.
	char frame_time_line[32];
	std::snprintf(frame_time_line, sizeof(frame_time_line), "frame time: %03.1f ms", double(1000.0f / frames_per_second));
	return {fps_line, frame_time_line};
}

} // namespace Varkhold
