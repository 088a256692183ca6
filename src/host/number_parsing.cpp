/*
 * Reads typed decimal numbers with a ceiling. ParseBoundedNumber does all the checking, and the
 * port and difficulty helpers pass it their own maximum. The port helper logs a refusal, and the
 * difficulty helper turns the number into one flag bit.
 */
#include "host/number_parsing.h"

#include "common/log.h"

#include <charconv>

namespace Varkhold
{

std::optional<uint32_t> ParseBoundedNumber(const std::string_view text, const uint32_t maximum)
{
	if (text.empty() || text.front() < '0' || text.front() > '9')
		return std::nullopt;
	uint32_t value = 0;
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	if (error != std::errc() || end != text.data() + text.size() || value > maximum)
		return std::nullopt;
	return value;
}

std::optional<uint16_t> ParsePortNumber(const std::string_view text)
{
	const std::optional<uint32_t> port = ParseBoundedNumber(text, 65535);
	if (!port)
	{
		Log::Info("Invalid port \"", text, "\": expected a number from 0 to 65535");
		return std::nullopt;
	}
	return uint16_t(*port);
}

uint32_t DifficultyFlagsFromText(const std::string* const text)
{
	if (text == nullptr)
		return 2;
	const std::optional<uint32_t> difficulty = ParseBoundedNumber(*text, 2);
	// Difficulty d becomes bit d: "0" gives 1 and "2" gives 4, while "3" or "x" fall back to 2.
	return difficulty ? 1u << *difficulty : 2u;
}

} // namespace Varkhold
