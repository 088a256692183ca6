#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Varkhold
{

// A line the user types into a page; it never grows beyond its limit.
class MenuTextField
{
public:
	// The initial text is cut to the limit.
	MenuTextField(const char* initial_text, size_t max_length);

	const std::string& GetText() const { return text_; }
	// The text, and the cursor "_" after it on the current row.
	std::string GetShownText(bool current) const;

	// False when the field is full.
	bool Append(char c);
	// False when the field is empty.
	bool RemoveLast();

private:
	std::string text_;
	const size_t max_length_;
};

// A port typed into a field, read as atoi reads it (blanks, a sign, leading
// digits; 0 when there are none), and refused when it lies outside 0 to 65535.
std::optional<uint16_t> ReadPortField(const std::string& text);

} // namespace Varkhold
