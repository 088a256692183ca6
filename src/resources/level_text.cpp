/*
 * Splits level text into lines and white-space separated words, and parses numbers and keywords
 * from them. Lines and Words each keep a read position and return string_views into the text they
 * were built on, so that text must outlive every view they return. Each Words parser looks at the
 * next word with Peek, which does not move the position. The parser commits the position only
 * after a successful parse, so a caller can try another reading of the same word. The
 * case-insensitive helpers compare bytes through tolower, one at a time.
 */
#include "resources/level_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Varkhold::LevelText
{

bool Lines::Next(std::string_view& line)
{
	if (position_ >= text_.size())
		return false;
	const size_t end = text_.find('\n', position_);
	// Without a final newline the last line runs to the end of the text. Text ending in "\n"
	// yields no empty last line: "a\n" gives "a", and then position 2 equals the size, so the next
	// call returns false.
	const size_t line_end = end == std::string_view::npos ? text_.size() : end;
	line = text_.substr(position_, line_end - position_);
	// Only the returned view is cut. The position still moves past the whole line, so the cut-off
	// tail is dropped and is not returned as a line of its own.
	if (line.size() > c_max_line_length)
		line = line.substr(0, c_max_line_length);
	position_ = end == std::string_view::npos ? text_.size() : end + 1;
	return true;
}

bool IsSpace(char c)
{
	// The cast to unsigned char keeps bytes above 127 from reaching isspace as negative values,
	// which is undefined for it.
	return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Returns an empty view with end at the line's size when only spaces remain. position_ is left
// unchanged.
std::string_view Words::Peek(size_t& end)
{
	size_t start = position_;
	while (start < line_.size() && IsSpace(line_[start]))
		++start;
	end = start;
	while (end < line_.size() && !IsSpace(line_[end]))
		++end;
	return line_.substr(start, end - start);
}

std::string_view Words::Next()
{
	size_t end = 0;
	const std::string_view word = Peek(end);
	position_ = end;
	return word;
}

bool Words::Float(float& out)
{
	size_t end = 0;
	// The word is copied into a std::string because strtof needs a NUL-terminated string. Given
	// the view, strtof would read on past the word.
	const std::string word(Peek(end));
	if (word.empty())
		return false;
	char* parsed_end = nullptr;
	// strtof may stop inside the word. For "1.5x" out becomes 1.5, yet the position still moves
	// past the whole word.
	const float value = std::strtof(word.c_str(), &parsed_end);
	// Not finite values would turn into undefined casts wherever the numbers are used.
	if (parsed_end == word.c_str() || !std::isfinite(value))
		return false;
	out = value;
	position_ = end;
	return true;
}

bool Words::Int(int32_t& out)
{
	size_t end = 0;
	const std::string_view word = Peek(end);
	const char* first = word.data();
	const char* last = word.data() + word.size();
	// from_chars does not accept a leading '+', so one is skipped: "+7" reads as 7. Out-of-range
	// values set ec and return false, leaving the word unread.
	if (first != last && *first == '+')
		++first;
	int32_t value = 0;
	const auto result = std::from_chars(first, last, value);
	if (result.ec != std::errc() || result.ptr == first)
		return false;
	out = value;
	position_ = end;
	return true;
}

bool Words::UInt(uint32_t& out)
{
	size_t end = 0;
	const std::string_view word = Peek(end);
	const char* first = word.data();
	const char* last = word.data() + word.size();
	if (first != last && *first == '+')
		++first;
	uint32_t value = 0;
	// For the unsigned type, from_chars rejects a leading '-', so "-3" fails.
	const auto result = std::from_chars(first, last, value);
	if (result.ec != std::errc() || result.ptr == first)
		return false;
	out = value;
	position_ = end;
	return true;
}

bool Words::UInt16(uint16_t& out)
{
	// UInt moves the position on success, so a value that parses but is too large must undo the
	// move. For example, 70000 fits uint32_t but exceeds 0xFFFF and is left unread.
	const size_t position = position_;
	uint32_t value = 0;
	if (!UInt(value) || value > 0xFFFF)
	{
		position_ = position;
		return false;
	}
	out = uint16_t(value);
	return true;
}

std::string_view Words::Rest()
{
	size_t start = position_;
	while (start < line_.size() && IsSpace(line_[start]))
		++start;
	// Everything after the first non-space character is kept, including trailing spaces and a
	// "\r". The position moves to the end, so a later Next returns empty.
	position_ = line_.size();
	return line_.substr(start);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
	// Checking the sizes first turns the prefix test into a whole-string comparison.
	return a.size() == b.size() && StartsWithIgnoreCase(a, b);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
	if (text.size() < prefix.size())
		return false;
	for (size_t i = 0; i < prefix.size(); ++i)
		if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
			return false;
	return true;
}

size_t FindIgnoreCase(std::string_view text, std::string_view pattern, size_t from)
{
	if (pattern.size() > text.size())
		return std::string_view::npos;
	// The bound i + pattern.size() <= size keeps substr in range. A from past the last possible
	// start returns npos, and an empty pattern matches at from.
	for (size_t i = from; i + pattern.size() <= text.size(); ++i)
		if (StartsWithIgnoreCase(text.substr(i), pattern))
			return i;
	return std::string_view::npos;
}

} // namespace Varkhold::LevelText
