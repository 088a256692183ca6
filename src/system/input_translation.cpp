/*
 * Turns SDL events and input state into the program's own events and bit sets. Keys are mapped
 * through KeyCodeFromScancode, mouse buttons through TranslateMouseButton, and modifiers into
 * KeyModifiers flags. Each translated event is appended to the caller's list; both a quit request
 * and a window close become a Quit event.
 */
#include "system/input_translation.h"

namespace Varkhold
{

namespace
{

uint32_t TranslateModifiers(uint16_t sdl_modifiers)
{
	uint32_t modifiers = 0;
	if ((sdl_modifiers & KMOD_LSHIFT) != 0)
		modifiers |= KeyModifiers::Shift;
	if ((sdl_modifiers & KMOD_CTRL) != 0)
		modifiers |= KeyModifiers::Control;
	if ((sdl_modifiers & KMOD_ALT) != 0)
		modifiers |= KeyModifiers::Alt;
	if ((sdl_modifiers & KMOD_CAPS) != 0)
		modifiers |= KeyModifiers::Caps;
	return modifiers;
}

MouseButton TranslateMouseButton(uint8_t sdl_button)
{
	switch (sdl_button)
	{
	case SDL_BUTTON_LEFT:
		return MouseButton::Left;
	case SDL_BUTTON_MIDDLE:
		return MouseButton::Middle;
	case SDL_BUTTON_RIGHT:
		return MouseButton::Right;
	default:
		// Any other button number becomes Unknown instead of being dropped.
		return MouseButton::Unknown;
	}
}

SystemEvent MakeQuitEvent()
{
	SystemEvent event;
	event.type = SystemEvent::Type::Quit;
	return event;
}

SystemEvent MakeKeyEvent(const SDL_KeyboardEvent& key)
{
	SystemEvent event;
	event.type = SystemEvent::Type::Key;
	// Keys are taken by scancode, so a key's code follows its place on the keyboard, not the
	// layout.
	event.event.key.key_code = KeyCodeFromScancode(uint32_t(key.keysym.scancode));
	event.event.key.modifiers = TranslateModifiers(key.keysym.mod);
	event.event.key.pressed = key.type == SDL_KEYDOWN;
	return event;
}

SystemEvent MakeMouseKeyEvent(const SDL_MouseButtonEvent& button)
{
	SystemEvent event;
	event.type = SystemEvent::Type::MouseKey;
	event.event.mouse_key.mouse_button = TranslateMouseButton(button.button);
	event.event.mouse_key.x = button.x;
	event.event.mouse_key.y = button.y;
	event.event.mouse_key.pressed = button.type == SDL_MOUSEBUTTONDOWN;
	return event;
}

void AddCharInput(const char* text, SystemEvents& out_events)
{
	// Printable ASCII only: DEL (127) is a control character too.
	const unsigned char first = static_cast<unsigned char>(text[0]);
	// Only the first byte of the text is looked at; a UTF-8 character beyond ASCII starts with a
	// byte of 128 or more and is dropped.
	if (first < 32 || first > 126)
		return;
	SystemEvent event;
	event.type = SystemEvent::Type::CharInput;
	event.event.char_input.ch = char(first);
	out_events.push_back(event);
}

} // namespace

void TranslateSdlEvent(const SDL_Event& sdl_event, SystemEvents& out_events)
{
	switch (sdl_event.type)
	{
	case SDL_QUIT:
		out_events.push_back(MakeQuitEvent());
		break;
	case SDL_WINDOWEVENT:
		if (sdl_event.window.event == SDL_WINDOWEVENT_CLOSE)
			out_events.push_back(MakeQuitEvent());
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		out_events.push_back(MakeKeyEvent(sdl_event.key));
		break;
	case SDL_TEXTINPUT:
		AddCharInput(sdl_event.text.text, out_events);
		break;
	case SDL_MOUSEMOTION:
	{
		SystemEvent event;
		event.type = SystemEvent::Type::MouseMove;
		// Relative motion is passed on, not the pointer position.
		event.event.mouse_move.dx = sdl_event.motion.xrel;
		event.event.mouse_move.dy = sdl_event.motion.yrel;
		out_events.push_back(event);
		break;
	}
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		out_events.push_back(MakeMouseKeyEvent(sdl_event.button));
		break;
	default:
		break;
	}
}

void AddKeyboardState(std::span<const uint8_t> held_scancodes, InputState& out_state)
{
	for (size_t scancode = 0; scancode < held_scancodes.size(); ++scancode)
	{
		const KeyCode key_code = KeyCodeFromScancode(uint32_t(scancode));
		// Bits are written for both held and released known keys, so they need no clearing first;
		// Unknown entries are skipped.
		if (key_code != KeyCode::Unknown)
			out_state.keyboard.set(size_t(key_code), held_scancodes[scancode] != 0);
	}
}

// Only sets bits: a released button's bit keeps whatever value it already had in out_state.
void AddMouseState(uint32_t sdl_button_mask, InputState& out_state)
{
	if ((sdl_button_mask & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0)
		out_state.mouse.set(size_t(MouseButton::Left));
	if ((sdl_button_mask & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0)
		out_state.mouse.set(size_t(MouseButton::Middle));
	if ((sdl_button_mask & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0)
		out_state.mouse.set(size_t(MouseButton::Right));
}

} // namespace Varkhold
