#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Varkhold
{

struct NetAddress
{
	uint32_t ip = 0; // host byte order: the first number of the dotted text is the top byte
	uint16_t port = 0; // 0: none given

	bool operator==(const NetAddress&) const = default;
};

// Four dotted numbers 0 to 255, optionally ':' and a port 1 to 65535.
// Anything after the fourth number other than ':' ends the text.
bool ParseAddress(std::string_view text, NetAddress& out);

// "a.b.c.d:port"
std::string AddressToString(const NetAddress& address);
// "a.b.c.d"
std::string IpToString(uint32_t ip);

} // namespace Varkhold
