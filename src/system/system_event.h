#pragma once

#include "system/key_code.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace Varkhold
{

// Bits of a key event's modifiers.
namespace KeyModifiers
{
constexpr uint32_t Shift = 1;
constexpr uint32_t Control = 2;
constexpr uint32_t Alt = 4;
constexpr uint32_t Caps = 8;
} // namespace KeyModifiers

enum class MouseButton : uint32_t
{
	Unknown = 0,
	Left = 1,
	Right = 2,
	Middle = 3,
};

struct SystemEvent
{
	enum class Type : uint32_t
	{
		Key = 0,
		CharInput = 1,
		MouseKey = 2,
		MouseMove = 3,
		Quit = 5,
	};

	struct KeyEvent
	{
		KeyCode key_code;
		uint32_t modifiers;
		bool pressed; // false for key up
	};

	struct CharInputEvent
	{
		char ch; // one printable character
	};

	struct MouseKeyEvent
	{
		MouseButton mouse_button;
		int x; // window coordinates
		int y;
		bool pressed;
	};

	struct MouseMoveEvent
	{
		int dx;
		int dy;
	};

	Type type = Type::Quit;
	union
	{
		KeyEvent key;
		CharInputEvent char_input;
		MouseKeyEvent mouse_key;
		MouseMoveEvent mouse_move;
	} event{};
};

using SystemEvents = std::vector<SystemEvent>;

// Keys and mouse buttons held at one moment.
struct InputState
{
	std::bitset<64> keyboard; // indexed by KeyCode
	std::bitset<32> mouse; // indexed by MouseButton

	bool IsKeyPressed(KeyCode key_code) const { return keyboard.test(size_t(key_code)); }
	bool IsMouseButtonPressed(MouseButton button) const { return mouse.test(size_t(button)); }
	void Clear()
	{
		keyboard.reset();
		mouse.reset();
	}
};

static_assert(size_t(KeyCode::KeyCount) <= 64);

} // namespace Varkhold
