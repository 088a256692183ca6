/*
 * Maps USB scancodes and key codes to each other and to display names, using two tables built at
 * compile time: c_key_names indexed by KeyCode value, and c_scancode_table indexed by scancode.
 */
#include "system/key_code.h"

#include <array>

namespace Varkhold
{

namespace
{

constexpr uint32_t c_key_count = uint32_t(KeyCode::KeyCount);

// Entries follow the KeyCode order, so a new key needs its name at the same place.
constexpr std::array<const char*, c_key_count> c_key_names = {
	"", "Esc", "Enter", "Space", "Backspace", "Tab", "PageUp", "PageDown", "Up", "Down", "Left", "Right", "`",
	"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
	"N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
	"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
	"-", "=", "[", "]", ";", "'", "\\", ",", ".", "/", "Pause",
};

// Scancodes are USB usage numbers; every key the program knows is below 128.
constexpr uint32_t c_scancode_table_size = 128;

constexpr std::array<KeyCode, c_scancode_table_size> MakeScancodeTable()
{
	// Value-initialised, so every scancode not set below maps to Unknown.
	std::array<KeyCode, c_scancode_table_size> table{};
	table[41] = KeyCode::Escape;
	table[40] = KeyCode::Enter;
	table[44] = KeyCode::Space;
	table[42] = KeyCode::Backspace;
	table[43] = KeyCode::Tab;
	table[75] = KeyCode::PageUp;
	table[78] = KeyCode::PageDown;
	table[82] = KeyCode::Up;
	table[81] = KeyCode::Down;
	table[80] = KeyCode::Left;
	table[79] = KeyCode::Right;
	table[53] = KeyCode::BackQuote;
	// Letters run in scancode order: scancode 4 gives 4 + 9 = 13, KeyCode::A, and 29 gives 38,
	// KeyCode::Z.
	for (uint32_t scancode = 4; scancode <= 29; ++scancode)
		table[scancode] = KeyCode(scancode + 9);
	table[39] = KeyCode::K0;
	// Digits 1 to 9: scancode 30 gives 40, K1, and 38 gives 48, K9; K0 is set on its own above.
	for (uint32_t scancode = 30; scancode <= 38; ++scancode)
		table[scancode] = KeyCode(scancode + 10);
	table[45] = KeyCode::Minus;
	table[46] = KeyCode::Equal;
	table[47] = KeyCode::SquareBracketLeft;
	table[48] = KeyCode::SquareBracketRight;
	table[51] = KeyCode::Semicolon;
	table[52] = KeyCode::Apostrophe;
	table[49] = KeyCode::BackSlash;
	table[54] = KeyCode::Comma;
	table[55] = KeyCode::Dot;
	table[56] = KeyCode::Slash;
	table[72] = KeyCode::Pause;
	return table;
}

constexpr std::array<KeyCode, c_scancode_table_size> c_scancode_table = MakeScancodeTable();

} // namespace

const char* GetKeyName(KeyCode key_code)
{
	const uint32_t index = uint32_t(key_code);
	return index < c_key_count ? c_key_names[index] : "";
}

KeyCode KeyCodeFromScancode(uint32_t scancode)
{
	// Scancodes of 128 and up lie outside the table and give Unknown.
	return scancode < c_scancode_table_size ? c_scancode_table[scancode] : KeyCode::Unknown;
}

} // namespace Varkhold
