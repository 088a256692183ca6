/*
 * Converts between dotted IPv4 text with an optional port and NetAddress, where the first dotted
 * number becomes the top byte of ip. Parsing reads digits in place through a shared position.
 */
#include "net/net_address.h"

#include <cstdio>

namespace Varkhold
{

namespace
{

// Reads a decimal number that must start at position; values beyond the limit
// fail instead of overflowing.
bool ParseNumber(std::string_view text, size_t& position, uint32_t limit, uint32_t& out)
{
	if (position >= text.size() || text[position] < '0' || text[position] > '9')
		return false;
	uint32_t value = 0;
	bool too_big = false;
	// Every digit is consumed, even after the limit is passed. Leading zeros are accepted, so
	// "007" gives 7.
	for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
	{
		value = value * 10 + uint32_t(text[position] - '0');
		if (value > limit)
		{
			too_big = true;
			value = limit + 1; // keeps the sum from overflowing on long digit runs
		}
	}
	out = value;
	return !too_big;
}

} // namespace

bool ParseAddress(std::string_view text, NetAddress& out)
{
	size_t position = 0;
	uint32_t ip = 0;
	for (int i = 0; i < 4; ++i)
	{
		uint32_t part = 0;
		if (!ParseNumber(text, position, 255, part))
			return false;
		ip = (ip << 8) | part;
		if (i < 3)
		{
			if (position >= text.size() || text[position] != '.')
				return false;
			++position;
		}
	}

	uint32_t port = 0;
	if (position < text.size() && text[position] == ':')
	{
		++position;
		// An explicit port of 0 is rejected; text without ':' leaves port 0, meaning none was
		// given.
		if (!ParseNumber(text, position, 65535, port) || port == 0)
			return false;
	}

	out.ip = ip;
	out.port = uint16_t(port);
	return true;
}

std::string IpToString(const uint32_t ip)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255u, (ip >> 8) & 255u, ip & 255u);
	return text;
}

std::string AddressToString(const NetAddress& address)
{
	char port[16];
	std::snprintf(port, sizeof(port), "%d", int(address.port));
	return IpToString(address.ip) + ":" + port;
}

} // namespace Varkhold
