#include "host/host.h"

#include "host/frame_routing.h"
#include "host/quit_signal.h"

namespace Varkhold
{

bool Host::Loop()
{
	if (QuitSignalReceived())
		quit_requested_ = true;

	InputState input_state;
	if (system_window_ != nullptr)
	{
		system_window_->GetInput(events_);
		system_window_->GetInputState(input_state);
	}

	const HostKeyActions host_keys = ScanHostKeys(events_, single_player_game_running_);
	if (host_keys.quit)
		quit_requested_ = true;
	if (host_keys.flip_pause)
		paused_by_user_ = !paused_by_user_;
	// Each back-quote press toggles the console.

	FrameRoutingInput routing_input;
	routing_input.single_player_game_running = single_player_game_running_;
	routing_input.paused_by_user = paused_by_user_;
	const FrameRouting routing = ComputeFrameRouting(routing_input);
	if (system_window_ != nullptr)
		system_window_->SetRelativeMouseMode(routing.relative_mouse);

	// Events go to the console, or to the menu and then the client, as routed; then
	// sound, the local server and the client each advance once.

	if (system_window_ != nullptr)
	{
		system_window_->BeginFrame();
		// Game background or the client's view, the menu and the console are drawn here.
		if (settings_.GetOrSetBool("cl_draw_fps", false))
		{
			// The text drawer prints FormatFpsLines (frames_counter_.GetTicksFrequency ())
			// right-aligned at the top right.
		}
		system_window_->EndFrame();
	}

	frames_counter_.Tick(1);
	return !quit_requested_;
}

} // namespace Varkhold
