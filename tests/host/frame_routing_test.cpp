/*
 * Tests the per-frame decisions the host makes without a window. ScanHostKeys reduces a frame's
 * events to quit, console toggles and pause flips. ComputeFrameRouting turns which of menu,
 * console, game and cutscene are open into where events go, what is paused and how the mouse
 * behaves. FormatFpsLines builds the two performance lines. Each case sets flags on a
 * FrameRoutingInput and reads the resulting fields, so together they show the priority between
 * console, menu and client.
 */
#include "host/frame_routing.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

// A press, or a release when pressed is false.
SystemEvent Key(KeyCode key_code, bool pressed = true)
{
	SystemEvent event;
	event.type = SystemEvent::Type::Key;
	event.event.key = SystemEvent::KeyEvent{key_code, 0, pressed};
	return event;
}

SystemEvent Quit()
{
	SystemEvent event;
	event.type = SystemEvent::Type::Quit;
	return event;
}

TEST(HostKeys, QuitConsoleAndPauseKeys)
{
	// The A key and the BackQuote release are ignored, the two BackQuote presses count as two
	// toggles, and the Quit event sets quit.
	const SystemEvents events = {Key(KeyCode::A), Key(KeyCode::BackQuote), Key(KeyCode::BackQuote, false), Quit(),
		Key(KeyCode::Pause), Key(KeyCode::BackQuote)};
	// The second argument says whether a single-player game is running; only then does Pause flip.
	const HostKeyActions in_game = ScanHostKeys(events, true);
	EXPECT_TRUE(in_game.quit);
	EXPECT_EQ(in_game.console_toggles, 2u); // presses only
	EXPECT_TRUE(in_game.flip_pause);

	const HostKeyActions no_game = ScanHostKeys(events, false);
	EXPECT_FALSE(no_game.flip_pause) << "Pause does nothing outside a single-player game";
	EXPECT_EQ(no_game.console_toggles, 2u);

	// Two Pause presses in one frame flip twice and cancel out, so flip_pause is false.
	const HostKeyActions twice = ScanHostKeys({Key(KeyCode::Pause), Key(KeyCode::Pause, false), Key(KeyCode::Pause)}, true);
	EXPECT_FALSE(twice.flip_pause);
	EXPECT_FALSE(twice.quit);
}

TEST(FrameRouting, ConsoleTakesEverythingAndMenuOnlyWithoutIt)
{
	FrameRoutingInput input;
	input.menu_open = true;
	input.client_exists = true;
	// With the menu open and no console, events go only to the menu, the mouse is not relative,
	// and the client's input is released.
	const FrameRouting menu = ComputeFrameRouting(input);
	EXPECT_TRUE(menu.menu_active);
	EXPECT_TRUE(menu.events_to_menu);
	EXPECT_FALSE(menu.events_to_client);
	EXPECT_FALSE(menu.relative_mouse);
	EXPECT_TRUE(menu.client_input_released);

	// The console opened over the menu: from then on it alone gets the events.
	input.console_active = true;
	const FrameRouting console = ComputeFrameRouting(input);
	EXPECT_FALSE(console.menu_active);
	EXPECT_TRUE(console.events_to_console);
	EXPECT_FALSE(console.events_to_menu);
	EXPECT_FALSE(console.events_to_client);
	EXPECT_FALSE(console.relative_mouse);
	EXPECT_TRUE(console.client_input_released);
}

TEST(FrameRouting, PlayingWithNothingOpen)
{
	FrameRoutingInput input;
	input.client_exists = true;
	input.single_player_game_running = true;
	const FrameRouting routing = ComputeFrameRouting(input);
	// With nothing open the mouse is relative, events reach both the menu and the client, and
	// nothing is paused.
	EXPECT_TRUE(routing.relative_mouse);
	EXPECT_TRUE(routing.events_to_menu); // a key that opens the menu reaches the client too
	EXPECT_TRUE(routing.events_to_client);
	EXPECT_FALSE(routing.paused);
	EXPECT_FALSE(routing.server_paused);
	EXPECT_FALSE(routing.client_input_released);
	EXPECT_FALSE(routing.draw_pause_picture);
}

TEST(FrameRouting, PauseByMenuAndByUser)
{
	FrameRoutingInput input;
	input.client_exists = true;
	input.single_player_game_running = true;
	input.menu_open = true;
	// An open menu in a single-player game pauses both the host and the server.
	const FrameRouting by_menu = ComputeFrameRouting(input);
	EXPECT_TRUE(by_menu.paused);
	EXPECT_TRUE(by_menu.server_paused);
	EXPECT_FALSE(by_menu.draw_pause_picture) << "the menu's pause shows no pause picture";

	input.console_active = true; // an open menu still pauses under the console
	EXPECT_TRUE(ComputeFrameRouting(input).paused);

	input.console_active = false;
	input.menu_open = false;
	input.paused_by_user = true;
	// A user pause also shows the pause picture and keeps events from the client, but unlike the
	// menu it does not release client input.
	const FrameRouting by_user = ComputeFrameRouting(input);
	EXPECT_TRUE(by_user.paused);
	EXPECT_TRUE(by_user.server_paused);
	EXPECT_TRUE(by_user.draw_pause_picture);
	EXPECT_FALSE(by_user.events_to_client);
	EXPECT_FALSE(by_user.client_input_released);

	// A network game is not paused by its menu.
	input.paused_by_user = false;
	input.single_player_game_running = false;
	input.menu_open = true;
	EXPECT_FALSE(ComputeFrameRouting(input).paused);
}

TEST(FrameRouting, CutsceneKeepsTheMenuOutAndTheServerStill)
{
	FrameRoutingInput input;
	input.client_exists = true;
	input.single_player_game_running = true;
	input.cutscene = true;
	// A cutscene stops the server without counting as a pause, and keeps events from the menu
	// while the client still gets them.
	const FrameRouting routing = ComputeFrameRouting(input);
	EXPECT_FALSE(routing.events_to_menu);
	EXPECT_TRUE(routing.events_to_client);
	EXPECT_TRUE(routing.server_paused);
	EXPECT_FALSE(routing.paused);
}

TEST(FpsLines, Format)
{
	// fps has two decimals and frame time one: 1000 / 59.94 is about 16.68, shown as 16.7, and
	// 1000 / 4 gives 250.0.
	EXPECT_EQ(FormatFpsLines(59.94f)[0], "fps: 59.94");
	EXPECT_EQ(FormatFpsLines(59.94f)[1], "frame time: 16.7 ms");
	EXPECT_EQ(FormatFpsLines(4.0f)[1], "frame time: 250.0 ms");
	// No completed second yet.
	EXPECT_EQ(FormatFpsLines(0.0f)[0], "fps: 0.00");
	// Zero fps gives an infinite frame time, printed as inf.
	EXPECT_EQ(FormatFpsLines(0.0f)[1], "frame time: inf ms");
}

} // namespace

} // namespace Varkhold
