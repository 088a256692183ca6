#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Varkhold
{

// Text helpers of the description file reader.

// Lines of a text, each cut to at most 511 characters; "\r" stays in the line.
class TextLines
{
public:
	explicit TextLines(std::string_view text) : text_(text) {}

	bool Next(std::string_view& line);
	bool Skip() { std::string_view line; return Next(line); }

private:
	std::string_view text_;
	size_t position_ = 0;
};

// Values separated by white space, read in order. A value that does not parse
// stops the reader: it and every later value read as zero (false, empty).
class WordsReader
{
public:
	explicit WordsReader(std::string_view line) : line_(line) {}

	std::string_view Word();
	int32_t Int();
	// Values above 32 bits saturate, negative ones wrap as an unsigned read does.
	uint32_t UInt();
	float Float();
	bool Bool() { return Int() != 0; }
	bool Ok() const { return ok_; }

private:
	std::string_view line_;
	size_t position_ = 0;
	template <typename T>
	T Number();

	bool ok_ = true;
};

bool IsSpace(char c);

// The text from the header to the end of the text less its last byte, or an
// empty view and a warning when the header is missing.
std::string_view FindSection(std::string_view text, std::string_view header);

// Copies a name into a fixed field, cut to fit with its terminating NUL.
template <size_t N>
void CopyName(std::string_view name, char (&field)[N])
{
	const size_t length = name.size() < N - 1 ? name.size() : N - 1;
	for (size_t i = 0; i < length; ++i)
		field[i] = name[i];
	for (size_t i = length; i < N; ++i)
		field[i] = '\0';
}

} // namespace Varkhold
