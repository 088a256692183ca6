/*
 * Reads input for SystemWindow. GetInput drains the SDL event queue and replaces out_events with
 * the translated events; GetInputState clears out_state and fills it with the keys and mouse
 * buttons held right now.
 */
#include "system/system_window.h"

#include "system/input_translation.h"

namespace Varkhold
{

void SystemWindow::GetInput(SystemEvents& out_events)
{
	out_events.clear();
	SDL_Event event;
	while (SDL_PollEvent(&event) != 0)
		TranslateSdlEvent(event, out_events);
}

void SystemWindow::GetInputState(InputState& out_state) const
{
	out_state.Clear();
	int key_count = 0;
	const uint8_t* const keys = SDL_GetKeyboardState(&key_count);
	if (keys != nullptr && key_count > 0)
		AddKeyboardState(std::span<const uint8_t>(keys, size_t(key_count)), out_state);
	AddMouseState(SDL_GetMouseState(nullptr, nullptr), out_state);
}

void SystemWindow::SetRelativeMouseMode(bool enable)
{
	// SDL is only called when the mode actually changes.
	if (enable == relative_mouse_mode_)
		return;
	relative_mouse_mode_ = enable;
	SDL_SetRelativeMouseMode(enable ? SDL_TRUE : SDL_FALSE);
}

} // namespace Varkhold
