#pragma once

#include <cstdint>

namespace Varkhold
{

// The keys the program knows. The numbers are stored in the settings file
// (the in_key_ bindings), so they must never change.
enum class KeyCode : uint32_t
{
	Unknown = 0,
	Escape,
	Enter,
	Space,
	Backspace,
	Tab,
	PageUp,
	PageDown,
	Up,
	Down,
	Left,
	Right,
	BackQuote,
	A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
	K0, K1, K2, K3, K4, K5, K6, K7, K8, K9,
	Minus,
	Equal,
	SquareBracketLeft,
	SquareBracketRight,
	Semicolon,
	Apostrophe,
	BackSlash,
	Comma,
	Dot,
	Slash,
	Pause,
	KeyCount,
};

static_assert(uint32_t(KeyCode::A) == 13 && uint32_t(KeyCode::K0) == 39 && uint32_t(KeyCode::Pause) == 59);

// Display name of a key, "" for Unknown and for values past the last key.
const char* GetKeyName(KeyCode key_code);

// The key of a keyboard scancode (USB usage number); Unknown for keys the program ignores.
KeyCode KeyCodeFromScancode(uint32_t scancode);

} // namespace Varkhold
