/*
 * Runs one frame. It gathers the window's events and input state, applies the host keys and
 * computes the routing. It then hands events to the console, menu and client, ticks sound, steps
 * the server and then the client, and draws. Drawing paints the game or a background first, then
 * the menu, the console and the optional frame counter on top, so later layers cover earlier ones.
 * Without a window the frame still steps server and client, but with empty input, and draws
 * nothing.
 */
#include "host/host.h"

#include "client/client.h"
#include "host/console.h"
#include "host/frame_routing.h"
#include "host/menu.h"
#include "host/quit_signal.h"
#include "server/server.h"
#include "sound/sound_engine.h"

namespace Varkhold
{

bool Host::Loop()
{
	if (QuitSignalReceived())
		quit_requested_ = true;

	InputState input_state;
	if (system_window_ != nullptr)
	{
		events_.clear();
		system_window_->GetInput(events_);
		system_window_->GetInputState(input_state);
	}

	const HostKeyActions host_keys = ScanHostKeys(events_, single_player_game_running_);
	if (host_keys.quit)
		quit_requested_ = true;
	if (host_keys.flip_pause)
		paused_by_user_ = !paused_by_user_;
	// Toggles happen before routing, so a back-quote press that opens the console already sends
	// this frame's events to it.
	if (console_ != nullptr)
		for (uint32_t i = 0; i < host_keys.console_toggles; ++i)
			console_->Toggle();

	FrameRoutingInput routing_input;
	// Routing reads the state before any receiver runs, so a menu that this frame's events close
	// still counts as open until the next frame.
	routing_input.console_active = console_ != nullptr && console_->IsActive();
	routing_input.menu_open = menu_ != nullptr && menu_->IsActive();
	routing_input.client_exists = client_ != nullptr;
	routing_input.cutscene = client_ != nullptr && client_->PlayingCutscene();
	routing_input.single_player_game_running = single_player_game_running_;
	routing_input.paused_by_user = paused_by_user_;
	const FrameRouting routing = ComputeFrameRouting(routing_input);
	if (system_window_ != nullptr)
		system_window_->SetRelativeMouseMode(routing.relative_mouse);

	// A command typed into the console may start, load or end a game right here.
	if (routing.events_to_console)
		console_->ProcessEvents(events_);
	if (routing.events_to_menu && menu_ != nullptr)
		menu_->ProcessEvents(events_);
	if (routing.events_to_client && client_ != nullptr)
		client_->ProcessEvents(events_);

	if (sound_engine_ != nullptr)
		sound_engine_->Tick();

	if (server_ != nullptr)
		server_->Loop(routing.server_paused);
	if (client_ != nullptr)
		client_->Loop(routing.client_input_released ? InputState{} : input_state, routing.paused);

	if (system_window_ != nullptr)
		DrawFrame();

	frames_counter_.Tick(1);
	// A quit requested by this frame's events or commands ends the loop only after the frame has
	// finished and drawn.
	return !quit_requested_;
}

void Host::DrawFrame()
{
	system_window_->BeginFrame();
	// Without a client, or with a disconnected one, the menu background is drawn, and the pause
	// picture appears only over a connected game.
	if (client_ == nullptr || client_->Disconnected())
		shared_drawers_->GetMenu().DrawGameBackground();
	else
	{
		client_->Draw();
		if (paused_by_user_)
			shared_drawers_->GetMenu().DrawPaused();
	}
	if (menu_ != nullptr)
		menu_->Draw();
	if (console_ != nullptr)
		console_->Draw();
	if (settings_.GetOrSetBool("cl_draw_fps", false))
		DrawFps();
	system_window_->EndFrame();
}

void Host::DrawFps()
{
	// The rate is measured over the counter's one-second window set in the constructor. Both lines
	// are right-aligned 4 pixels from the right edge, the second one line-height lower.
	const std::array<std::string, 2> lines = FormatFpsLines(frames_counter_.GetTicksFrequency());
	ITextDrawer& text = shared_drawers_->GetText();
	const int x = int(shared_drawers_->GetMenu().GetViewportSize().width) - 4;
	text.Print(x, 0, lines[0].c_str(), 1, ITextDrawer::FontColor::Color2, ITextDrawer::Alignment::Right);
	text.Print(
		x, int(text.GetLineHeight()), lines[1].c_str(), 1, ITextDrawer::FontColor::Color2, ITextDrawer::Alignment::Right);
}

} // namespace Varkhold
