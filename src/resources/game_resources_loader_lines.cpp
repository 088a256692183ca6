/*
 * Splits the description text into lines and into values separated by white space. TextLines moves
 * a position through the text one line at a time. WordsReader moves through one line, and its
 * numeric reads all go through Number, which latches the first failure in ok_.
 */
#include "resources/game_resources_loader_lines.h"

#include "common/log.h"

#include <algorithm>
#include <charconv>

namespace Varkhold
{

namespace
{
constexpr size_t c_max_line_length = 511;
}

bool IsSpace(char c)
{
	// These are the six C white-space characters, with no dependence on locale.
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool TextLines::Next(std::string_view& line)
{
	// A text that ends in a newline yields no empty last line.
	if (position_ >= text_.size())
		return false;
	const size_t end = text_.find('\n', position_);
	const size_t line_end = end == std::string_view::npos ? text_.size() : end;
	// An overlong line is cut, but the position still moves past its newline, so the rest is
	// dropped rather than read as another line.
	line = text_.substr(position_, std::min(line_end - position_, c_max_line_length));
	position_ = end == std::string_view::npos ? text_.size() : end + 1;
	return true;
}

std::string_view WordsReader::Word()
{
	while (position_ < line_.size() && IsSpace(line_[position_]))
		++position_;
	const size_t start = position_;
	while (position_ < line_.size() && !IsSpace(line_[position_]))
		++position_;
	return line_.substr(start, position_ - start);
}

template <typename T>
T WordsReader::Number()
{
	if (!ok_)
		return T{};
	std::string_view word = Word();
	// from_chars rejects a leading '+', so one is removed. It accepts a leading part, so "12x"
	// reads as 12.
	if (!word.empty() && word.front() == '+')
		word.remove_prefix(1);
	T value{};
	const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
	if (result.ec != std::errc() || word.empty())
	{
		ok_ = false;
		return T{};
	}
	return value;
}

int32_t WordsReader::Int()
{
	return Number<int32_t>();
}

uint32_t WordsReader::UInt()
{
	const int64_t value = Number<int64_t>();
	// -1 wraps to 4294967295, and 5000000000 saturates to UINT32_MAX.
	return value > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(value);
}

float WordsReader::Float()
{
	return Number<float>();
}

std::string_view FindSection(std::string_view text, std::string_view header)
{
	const size_t position = text.find(header);
	if (position == std::string_view::npos)
	{
		Log::Info("Warning, section ", header, " not found in DRASK.INF");
		return {};
	}
	// The reader has always left out the text's last byte.
	return text.substr(position, text.size() - position - 1);
}

} // namespace Varkhold
