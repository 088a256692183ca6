/*
 * Builds the closing text as one string. Titles are centred on an 80-column line between dashed
 * rules, and each credit is printed as a left-aligned role column followed by its names.
 */
#include "host/title_text.h"

#include <cstdio>
#include <utility>

namespace Varkhold
{

namespace
{

constexpr size_t c_line_width = 80;

std::string Centred(const std::string& text)
{
	// Padding is half the room left over, rounded down. For example, "Varkhold" (8 characters)
	// gets 36 spaces, and text of 80 or more characters gets none.
	const size_t padding = text.size() < c_line_width ? (c_line_width - text.size()) / 2 : 0;
	return std::string(padding, ' ') + text + "\n";
}

std::string Rule()
{
	return std::string(c_line_width, '-') + "\n";
}

} // namespace

std::string GetTitleAndCreditsText()
{
	static const std::pair<const char*, const char*> c_credits[] = {
		{"Programming", "the game's programmers"},
		{"Artwork", "the game's artists"},
		{"SFX and Music", "the game's composers and sound designers"},
		{"Level Design", "the game's level designers"},
		{"Directed by", "the game's director"},
		{"Special thanks to", "everyone who played it"},
	};

	std::string text = "\n";
	text += Centred("Varkhold");
	text += "An independent engine that plays the original game's data\n";
	text += Rule();
	text += Centred("DRASK - The Hollow");
	text += "Game and data are the work and property of their original authors\n";
	text += "Published by the game's publisher\n";
	text += "Developed by the game's original developers\n";
	text += Rule();
	for (const auto& [role, who] : c_credits)
	{
		char line[c_line_width + 1];
		// The role is padded to 18 columns, and snprintf cuts any line longer than 80 characters
		// to fit the buffer.
		std::snprintf(line, sizeof(line), "%-18s: %s\n", role, who);
		text += line;
	}
	text += Rule();
	return text;
}

} // namespace Varkhold
