#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Varkhold
{

// Typed numbers of commands and menu fields: decimal digits only (no sign, no
// trailing text) and at most the given maximum; anything else is refused
// rather than wrapped or cut.
std::optional<uint32_t> ParseBoundedNumber(std::string_view text, uint32_t maximum);

// A port 0 to 65535; a larger or unreadable value is refused with a log line.
std::optional<uint16_t> ParsePortNumber(std::string_view text);

// Placement flags of a typed difficulty 0 to 2: 1, 2 or 4; anything else, or
// nothing, is normal.
uint32_t DifficultyFlagsFromText(const std::string* text);

} // namespace Varkhold
