/*
 * Fills a fixed span of SoundDescription slots from sound-list text, one line at a time after
 * skipping the first. ParseSoundsDescriptions walks the text with TextLines and hands each line to
 * ParseSoundLine. ParseSoundLine reads a leading number, requires "=", takes a file name and an
 * optional volume word, and writes the slot at that number minus number_offset. A malformed or
 * out-of-range line is dropped and its slot keeps whatever it held.
 */
#include "resources/game_resources_loader.h"

#include "resources/game_resources_loader_lines.h"

#include <charconv>

namespace Varkhold
{

namespace
{

constexpr uint8_t c_default_volume = 128;

// Reads the decimal number at position (after white space); false when there is none.
bool ReadNumber(std::string_view line, size_t& position, int64_t& value)
{
	while (position < line.size() && IsSpace(line[position]))
		++position;
	// from_chars takes a leading '-' but no '+', and stops at the first non-digit, so "12=" yields
	// 12 with position left on '='.
	const auto result = std::from_chars(line.data() + position, line.data() + line.size(), value);
	if (result.ec != std::errc())
		return false;
	position = size_t(result.ptr - line.data());
	return true;
}

// "V" or "v", one more character, then the volume.
uint8_t ReadVolume(std::string_view word)
{
	// The second character is never looked at, so "V=90", "v:90" and "Vx90" all give 90; a word
	// shorter than two characters or with no number after them gives 128.
	if (word.size() < 2 || (word[0] != 'V' && word[0] != 'v'))
		return c_default_volume;
	size_t position = 2;
	int64_t volume = 0;
	if (!ReadNumber(word, position, volume))
		return c_default_volume;
	// For example 300 becomes 44 and -1 becomes 255.
	return uint8_t(volume); // modulo 256
}

void ParseSoundLine(std::string_view line, unsigned number_offset, std::span<SoundDescription> sounds)
{
	size_t position = 0;
	int64_t number = 0;
	if (!ReadNumber(line, position, number))
		return;
	while (position < line.size() && IsSpace(line[position]))
		++position;
	if (position >= line.size() || line[position] != '=')
		return;

	WordsReader words(line.substr(position + 1));
	const std::string_view name = words.Word();
	if (name.empty())
		return;
	// Example: "5 = door.wav" with number_offset 3 fills sounds[2]; a number below the offset or
	// past the span's end writes nothing.
	const int64_t index = number - int64_t(number_offset);
	if (index < 0 || index >= int64_t(sounds.size()))
		return;
	SoundDescription& sound = sounds[size_t(index)];
	CopyName(name, sound.file_name);
	// When the line has no third word, ReadVolume gets a word shorter than two characters and
	// returns the default 128.
	sound.volume = ReadVolume(words.Word());
}

} // namespace

void ParseSoundsDescriptions(std::string_view text, unsigned number_offset, std::span<SoundDescription> sounds)
{
	TextLines lines(text);
	// The first line is never parsed; it is the section's heading line.
	lines.Skip();
	std::string_view line;
	while (lines.Next(line))
		ParseSoundLine(line, number_offset, sounds);
}

} // namespace Varkhold
