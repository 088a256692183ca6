#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Varkhold::LevelText
{

constexpr size_t c_max_line_length = 511;

// Lines of a text file; a line ends at "\n" (a "\r" before it stays in the
// line) and is cut to at most 511 characters.
class Lines
{
public:
	explicit Lines(std::string_view text) : text_(text) {}
	bool Next(std::string_view& line);

private:
	std::string_view text_;
	size_t position_ = 0;
};

// White-space separated values of one line, read in order. A value that does
// not parse is not consumed and reports false.
class Words
{
public:
	explicit Words(std::string_view line) : line_(line) {}

	std::string_view Next(); // empty at the end of the line
	bool Float(float& out);
	bool Int(int32_t& out);
	bool UInt(uint32_t& out);
	bool UInt16(uint16_t& out);
	// The rest of the line from the next word on.
	std::string_view Rest();

private:
	std::string_view Peek(size_t& end);

	std::string_view line_;
	size_t position_ = 0;
};

bool IsSpace(char c);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
// Position of the first case-insensitive match at or after from, or npos.
size_t FindIgnoreCase(std::string_view text, std::string_view pattern, size_t from = 0);

// Copies text into a fixed field, cut to fit with its terminating NUL.
template <size_t N>
void CopyToField(std::string_view text, char (&field)[N])
{
	const size_t length = text.size() < N - 1 ? text.size() : N - 1;
	for (size_t i = 0; i < N; ++i)
		field[i] = i < length ? text[i] : '\0';
}

} // namespace Varkhold::LevelText
