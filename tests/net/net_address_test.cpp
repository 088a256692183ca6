/*
 * Checks how ParseAddress accepts or refuses text, and the text forms of addresses.
 */
#include "net/net_address.h"

#include <gtest/gtest.h>

namespace Varkhold
{

TEST(NetAddress, ParseAcceptsAndRefuses)
{
	struct Case
	{
		const char* text;
		bool ok;
		uint32_t ip;
		uint16_t port;
	};
	// Four decimal octets are needed, each 0..255, with leading zeros allowed. A missing port
	// gives 0, but a port that is written must be 1..65535. Text after the last digits is ignored.
	// Leading spaces, signs, empty parts and numbers too large for 32 bits fail.
	const Case cases[] = {
		{"127.0.0.1", true, 0x7F000001, 0},
		{"192.168.1.20:6666", true, 0xC0A80114, 6666},
		{"1.2.3.4x", true, 0x01020304, 0}, // the rest is ignored
		{"1.2.3.4:65535", true, 0x01020304, 65535},
		{"1.2.3.4:80abc", true, 0x01020304, 80},
		{"001.2.3.4", true, 0x01020304, 0},
		{"256.1.1.1", false, 0, 0},
		{"1.2.3", false, 0, 0},
		{"1.2.3.", false, 0, 0},
		{"1.2.3.4:0", false, 0, 0},
		{"1.2.3.4:65536", false, 0, 0},
		{"1.2.3.4:", false, 0, 0},
		{"1.2.3.4:x", false, 0, 0},
		{" 1.2.3.4", false, 0, 0},
		{"1..2.3", false, 0, 0},
		{"1.2.3.-4", false, 0, 0},
		{"4294967297.0.0.1", false, 0, 0}, // would wrap to 1 in 32 bits
		{"1.2.3.4:4294967297", false, 0, 0},
		{"1.2.3.99999999999999999999999", false, 0, 0},
		{"", false, 0, 0},
	};
	for (const Case& c : cases)
	{
		// Starting from {1, 1} shows that a successful parse writes both fields, including a port
		// of 0.
		NetAddress address{1, 1};
		EXPECT_EQ(ParseAddress(c.text, address), c.ok) << c.text;
		if (c.ok)
		{
			EXPECT_EQ(address.ip, c.ip) << c.text;
			EXPECT_EQ(address.port, c.port) << c.text;
		}
	}
}

TEST(NetAddress, ToString)
{
	EXPECT_EQ(AddressToString(NetAddress{0x7F000001, 6666}), "127.0.0.1:6666");
	EXPECT_EQ(AddressToString(NetAddress{0xFFFFFFFF, 0}), "255.255.255.255:0");
	EXPECT_EQ(IpToString(0x0A000203), "10.0.2.3");
}

} // namespace Varkhold
