/*
 * Implements the bounded text field used by the menu pages and the port reader that turns a
 * field's text into a number.
 */
#include "host/menu_text_field.h"

#include <cctype>

namespace Varkhold
{

MenuTextField::MenuTextField(const char* const initial_text, const size_t max_length)
	: text_(std::string(initial_text).substr(0, max_length)), max_length_(max_length)
{
}

std::string MenuTextField::GetShownText(const bool current) const
{
	return current ? text_ + "_" : text_;
}

bool MenuTextField::Append(const char c)
{
	// Rejects input at the limit; a field built from a longer initial text has already been cut to
	// that limit.
	if (text_.size() >= max_length_)
		return false;
	text_.push_back(c);
	return true;
}

bool MenuTextField::RemoveLast()
{
	if (text_.empty())
		return false;
	text_.pop_back();
	return true;
}

std::optional<uint16_t> ReadPortField(const std::string& text)
{
	size_t i = 0;
	while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
		++i;
	bool negative = false;
	if (i < text.size() && (text[i] == '+' || text[i] == '-'))
		negative = text[i++] == '-';

	// Counted only up to the first value out of range, so no digit string overflows.
	uint32_t value = 0;
	for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
	{
		value = value * 10 + uint32_t(text[i] - '0');
		if (value > 65535)
			return std::nullopt;
	}
	// Examples: "-0" gives 0, "-5" gives nothing, " 80x" gives 80 and "" gives 0.
	if (negative && value != 0)
		return std::nullopt;
	return uint16_t(value);
}

} // namespace Varkhold
