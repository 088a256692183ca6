/*
 * Tests TranslateSdlEvent, which turns SDL events into the program's SystemEvents, and the
 * functions that fill an InputState from SDL's keyboard array and mouse button mask. Events are
 * built by hand, setting only the fields the translation reads. Translate feeds a whole list of
 * them, in order, into one SystemEvents. Each test can then check what every event became and
 * which events were dropped.
 */
#include "system/input_translation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Varkhold
{
namespace
{

SDL_Event KeyEvent(SDL_Scancode scancode, bool down, uint16_t modifiers = 0)
{
	// Zero-initialised, so the fields that are not set below hold no leftover values.
	SDL_Event event{};
	event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	// Both the event type and the key member's own type are set, since SDL events carry the type
	// in both places.
	event.key.type = event.type;
	event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.scancode = scancode;
	event.key.keysym.mod = modifiers;
	return event;
}

SDL_Event TextEvent(const char* text)
{
	SDL_Event event{};
	event.type = SDL_TEXTINPUT;
	// The last byte of the text buffer stays zero from the initialiser, so even a long text ends
	// in a terminator.
	std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
	return event;
}

SDL_Event ButtonEvent(uint8_t button, bool down, int x, int y)
{
	SDL_Event event{};
	event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	event.button.type = event.type;
	event.button.button = button;
	event.button.x = x;
	event.button.y = y;
	return event;
}

SystemEvents Translate(std::initializer_list<SDL_Event> sdl_events)
{
	SystemEvents events;
	for (const SDL_Event& e : sdl_events)
		TranslateSdlEvent(e, events);
	return events;
}

TEST(InputTranslation, TypingALetterGivesKeyAndCharacter)
{
	// One typed letter must give three events, in the order press, character, release.
	const SystemEvents events = Translate({KeyEvent(SDL_SCANCODE_A, true), TextEvent("a"), KeyEvent(SDL_SCANCODE_A, false)});
	ASSERT_EQ(events.size(), 3u);
	EXPECT_EQ(events[0].type, SystemEvent::Type::Key);
	EXPECT_EQ(events[0].event.key.key_code, KeyCode::A);
	EXPECT_TRUE(events[0].event.key.pressed);
	EXPECT_EQ(events[1].type, SystemEvent::Type::CharInput);
	EXPECT_EQ(events[1].event.char_input.ch, 'a');
	EXPECT_EQ(events[2].event.key.key_code, KeyCode::A);
	EXPECT_FALSE(events[2].event.key.pressed);
}

TEST(InputTranslation, OnlyPrintableAsciiBecomesCharacters)
{
	// Of these eight texts, only four give characters. The two single bytes outside the printable
	// ASCII range, the two-byte non-ASCII text and the empty text give nothing.
	const SystemEvents events = Translate({
		TextEvent(" "), TextEvent("~"), TextEvent("`"), TextEvent("xyz"),
		TextEvent("\x7F"), TextEvent("\x1F"), TextEvent("\xC3\xA9"), TextEvent(""),
	});
	ASSERT_EQ(events.size(), 4u);
	EXPECT_EQ(events[0].event.char_input.ch, ' ');
	EXPECT_EQ(events[1].event.char_input.ch, '~');
	EXPECT_EQ(events[2].event.char_input.ch, '`');
	EXPECT_EQ(events[3].event.char_input.ch, 'x'); // the rest of a longer text is dropped
}

TEST(InputTranslation, KeysAndModifiers)
{
	// Each SDL modifier maps to one program flag whichever side it comes from: left shift, right
	// control and left alt become Shift, Control and Alt, and caps lock becomes Caps.
	const SystemEvents events = Translate({
		KeyEvent(SDL_SCANCODE_GRAVE, true, KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT | KMOD_CAPS),
		KeyEvent(SDL_SCANCODE_PAUSE, true, KMOD_RALT),
		KeyEvent(SDL_SCANCODE_F1, true),
		KeyEvent(SDL_SCANCODE_GRAVE, true), // a repeat arrives as one more press
	});
	ASSERT_EQ(events.size(), 4u);
	EXPECT_EQ(events[0].event.key.key_code, KeyCode::BackQuote);
	EXPECT_EQ(events[0].event.key.modifiers,
		KeyModifiers::Shift | KeyModifiers::Control | KeyModifiers::Alt | KeyModifiers::Caps);
	EXPECT_EQ(events[1].event.key.key_code, KeyCode::Pause);
	EXPECT_EQ(events[1].event.key.modifiers, KeyModifiers::Alt);
	// F1 has no program key, yet its press still becomes a Key event with Unknown instead of being
	// dropped.
	EXPECT_EQ(events[2].event.key.key_code, KeyCode::Unknown);
	EXPECT_EQ(events[3].event.key.key_code, KeyCode::BackQuote);
	EXPECT_TRUE(events[3].event.key.pressed);
}

TEST(InputTranslation, MouseButtonsAndMotion)
{
	SDL_Event motion{};
	motion.type = SDL_MOUSEMOTION;
	motion.motion.xrel = -3;
	motion.motion.yrel = 7;
	SDL_Event wheel{};
	wheel.type = SDL_MOUSEWHEEL;

	// Six events give five. The wheel event is dropped, while X1 still becomes a MouseKey event
	// with Unknown.
	const SystemEvents events = Translate({
		ButtonEvent(SDL_BUTTON_LEFT, true, 10, 20),
		ButtonEvent(SDL_BUTTON_MIDDLE, true, 0, 0),
		ButtonEvent(SDL_BUTTON_RIGHT, false, 0, 0),
		ButtonEvent(SDL_BUTTON_X1, true, 0, 0),
		motion,
		wheel,
	});
	ASSERT_EQ(events.size(), 5u);
	EXPECT_EQ(events[0].type, SystemEvent::Type::MouseKey);
	EXPECT_EQ(events[0].event.mouse_key.mouse_button, MouseButton::Left);
	// The button event's x and y are passed through unchanged.
	EXPECT_EQ(events[0].event.mouse_key.x, 10);
	EXPECT_EQ(events[0].event.mouse_key.y, 20);
	EXPECT_TRUE(events[0].event.mouse_key.pressed);
	EXPECT_EQ(events[1].event.mouse_key.mouse_button, MouseButton::Middle);
	EXPECT_EQ(events[2].event.mouse_key.mouse_button, MouseButton::Right);
	EXPECT_FALSE(events[2].event.mouse_key.pressed);
	EXPECT_EQ(events[3].event.mouse_key.mouse_button, MouseButton::Unknown);
	EXPECT_EQ(events[4].type, SystemEvent::Type::MouseMove);
	EXPECT_EQ(events[4].event.mouse_move.dx, -3);
	EXPECT_EQ(events[4].event.mouse_move.dy, 7);
}

TEST(InputTranslation, WindowCloseAndQuitRequestEachGiveQuit)
{
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	SDL_Event close{};
	close.type = SDL_WINDOWEVENT;
	close.window.event = SDL_WINDOWEVENT_CLOSE;
	SDL_Event moved{};
	moved.type = SDL_WINDOWEVENT;
	moved.window.event = SDL_WINDOWEVENT_MOVED;

	// Only the close kind of window event becomes Quit; a window move gives no event at all.
	const SystemEvents events = Translate({quit, close, moved});
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].type, SystemEvent::Type::Quit);
	EXPECT_EQ(events[1].type, SystemEvent::Type::Quit);
}

TEST(InputTranslation, InputStateHoldsKnownKeysAndButtons)
{
	std::vector<uint8_t> keys(SDL_NUM_SCANCODES, 0);
	keys[SDL_SCANCODE_W] = 1;
	keys[SDL_SCANCODE_PAUSE] = 1;
	keys[SDL_SCANCODE_F5] = 1; // unknown to the program

	InputState state;
	AddKeyboardState(keys, state);
	// X2 has no program button, so only two of the three set bits show up in the state.
	AddMouseState(SDL_BUTTON(SDL_BUTTON_LEFT) | SDL_BUTTON(SDL_BUTTON_MIDDLE) | SDL_BUTTON(SDL_BUTTON_X2), state);

	EXPECT_TRUE(state.IsKeyPressed(KeyCode::W));
	EXPECT_TRUE(state.IsKeyPressed(KeyCode::Pause));
	// Only the two mapped keys are set; F5 adds no bit.
	EXPECT_EQ(state.keyboard.count(), 2u);
	EXPECT_FALSE(state.IsKeyPressed(KeyCode::Unknown));
	EXPECT_TRUE(state.IsMouseButtonPressed(MouseButton::Left));
	EXPECT_TRUE(state.IsMouseButtonPressed(MouseButton::Middle));
	EXPECT_FALSE(state.IsMouseButtonPressed(MouseButton::Right));
	EXPECT_EQ(state.mouse.count(), 2u);
}

} // namespace
} // namespace Varkhold
