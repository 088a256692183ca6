#pragma once

#include "system/system_event.h"

#include <SDL.h>

#include <span>

namespace Varkhold
{

// Appends the program's events for one platform event (none for the ones it ignores).
void TranslateSdlEvent(const SDL_Event& sdl_event, SystemEvents& out_events);

// Sets the bit of every held key that the program knows.
void AddKeyboardState(std::span<const uint8_t> held_scancodes, InputState& out_state);

// Sets the bits of the held mouse buttons from the platform's button mask.
void AddMouseState(uint32_t sdl_button_mask, InputState& out_state);

} // namespace Varkhold
