/*
 * Tests the table of key display names and the table that maps scancodes to the program's key
 * codes. Every code from 1 up to KeyCount must have a distinct name, and codes outside the table
 * must give an empty name. The scancode table must map 59 scancodes below 512 one to one onto 59
 * key codes, with every other scancode giving Unknown.
 */
#include "system/key_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Varkhold
{
namespace
{

TEST(KeyCode, DisplayNames)
{
	EXPECT_STREQ(GetKeyName(KeyCode(37)), "Y");
	EXPECT_STREQ(GetKeyName(KeyCode::Unknown), "");
	// Codes with no entry, even far past the end of the table, give an empty string instead of
	// failing.
	EXPECT_STREQ(GetKeyName(KeyCode(60)), "");
	EXPECT_STREQ(GetKeyName(KeyCode(0xFFFFFFFF)), "");
	EXPECT_STREQ(GetKeyName(KeyCode::Escape), "Esc");
	EXPECT_STREQ(GetKeyName(KeyCode::BackQuote), "`");
	EXPECT_STREQ(GetKeyName(KeyCode::K0), "0");
	EXPECT_STREQ(GetKeyName(KeyCode::K9), "9");
	EXPECT_STREQ(GetKeyName(KeyCode::BackSlash), "\\");
	EXPECT_STREQ(GetKeyName(KeyCode::Slash), "/");
	EXPECT_STREQ(GetKeyName(KeyCode::Pause), "Pause");

	std::set<std::string> names;
	for (uint32_t code = 1; code < uint32_t(KeyCode::KeyCount); ++code)
		names.insert(GetKeyName(KeyCode(code)));
	EXPECT_EQ(names.size(), 59u) << "every known key has a name of its own";
}

TEST(KeyCode, ScancodeTable)
{
	struct Case
	{
		uint32_t scancode;
		KeyCode key_code;
	};
	const Case cases[] = {
		{41, KeyCode::Escape}, {40, KeyCode::Enter}, {44, KeyCode::Space}, {42, KeyCode::Backspace},
		{43, KeyCode::Tab}, {75, KeyCode::PageUp}, {78, KeyCode::PageDown}, {82, KeyCode::Up},
		{81, KeyCode::Down}, {80, KeyCode::Left}, {79, KeyCode::Right}, {53, KeyCode::BackQuote},
		{4, KeyCode::A}, {29, KeyCode::Z}, {39, KeyCode::K0}, {30, KeyCode::K1}, {38, KeyCode::K9},
		{45, KeyCode::Minus}, {46, KeyCode::Equal}, {47, KeyCode::SquareBracketLeft},
		{48, KeyCode::SquareBracketRight}, {51, KeyCode::Semicolon}, {52, KeyCode::Apostrophe},
		{49, KeyCode::BackSlash}, {54, KeyCode::Comma}, {55, KeyCode::Dot}, {56, KeyCode::Slash},
		{72, KeyCode::Pause},
		{0, KeyCode::Unknown}, {50, KeyCode::Unknown}, {57, KeyCode::Unknown}, {83, KeyCode::Unknown},
		{225, KeyCode::Unknown}, {100000, KeyCode::Unknown},
	};
	for (const Case& c : cases)
		EXPECT_EQ(KeyCodeFromScancode(c.scancode), c.key_code) << c.scancode;

	std::set<KeyCode> mapped;
	size_t mapped_scancodes = 0;
	// The scan over 0..511 counts the distinct key codes reached and the scancodes that reach
	// them. Both counts being 59 means no key code is reached from two scancodes.
	for (uint32_t scancode = 0; scancode < 512; ++scancode)
	{
		if (KeyCodeFromScancode(scancode) == KeyCode::Unknown)
			continue;
		mapped.insert(KeyCodeFromScancode(scancode));
		++mapped_scancodes;
	}
	EXPECT_EQ(mapped.size(), 59u);
	EXPECT_EQ(mapped_scancodes, 59u) << "each key comes from exactly one scancode";
}

} // namespace
} // namespace Varkhold
