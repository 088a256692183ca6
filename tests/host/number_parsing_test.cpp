/*
 * Checks the host's text-to-number helpers and Host::ConnectionsListenerProxy. ParseBoundedNumber
 * accepts only plain decimal digits up to a given maximum. ParsePortNumber stops at 65535 and logs
 * what it refuses. DifficultyFlagsFromText gives 1, 2 or 4 and falls back to 2. The proxy test
 * uses LoopbackBuffer objects as listeners and follows their states to see which one was asked.
 */
#include "host/connections_listener_proxy.h"
#include "host/number_parsing.h"
#include "net/loopback_buffer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

TEST(NumberParsing, BoundedNumbers)
{
	struct Case
	{
		const char* text;
		uint32_t maximum;
		std::optional<uint32_t> expected;
	};
	// Signs, spaces, trailing characters and the empty text are refused. Values are refused just
	// above the maximum, just above UINT32_MAX and far beyond it, so overflow gives nullopt rather
	// than a wrapped number.
	const Case cases[] = {
		{"0", 99, 0u},
		{"99", 99, 99u},
		{"100", 99, std::nullopt},
		{"4294967295", UINT32_MAX, UINT32_MAX},
		{"4294967296", UINT32_MAX, std::nullopt},
		{"99999999999999999999", UINT32_MAX, std::nullopt},
		{"-1", UINT32_MAX, std::nullopt},
		{"+1", UINT32_MAX, std::nullopt},
		{" 1", UINT32_MAX, std::nullopt},
		{"1x", UINT32_MAX, std::nullopt},
		{"", UINT32_MAX, std::nullopt},
	};
	for (const Case& test_case : cases)
		EXPECT_EQ(ParseBoundedNumber(test_case.text, test_case.maximum), test_case.expected) << test_case.text;
}

TEST(NumberParsing, PortsAboveTheRangeAreRefusedWithAMessage)
{
	EXPECT_EQ(ParsePortNumber("6666"), uint16_t(6666));
	EXPECT_EQ(ParsePortNumber("65535"), uint16_t(65535));
	EXPECT_EQ(ParsePortNumber("65536"), std::nullopt);
	EXPECT_EQ(ParsePortNumber("70000"), std::nullopt);
	// The refusal is written to varkhold.log in the working directory.
	EXPECT_NE(TestSupport::ReadFileToString("varkhold.log").find("Invalid port \"70000\""), std::string::npos);
}

TEST(NumberParsing, DifficultyFlags)
{
	const std::string texts[] = {"0", "1", "2", "3", "-1", "abc", "4294967297"};
	// "0", "1" and "2" give 1, 2 and 4. Every other text, including out-of-range and unparsable
	// ones, gives 2, as a null pointer does.
	const uint32_t flags[] = {1, 2, 4, 2, 2, 2, 2};
	for (size_t i = 0; i < std::size(texts); ++i)
		EXPECT_EQ(DifficultyFlagsFromText(&texts[i]), flags[i]) << texts[i];
	EXPECT_EQ(DifficultyFlagsFromText(nullptr), 2u);
}

TEST(ConnectionsListenerProxy, AsksListenersInOrderAndForgetsThemOnClear)
{
	auto first = std::make_shared<LoopbackBuffer>();
	auto second = std::make_shared<LoopbackBuffer>();
	Host::ConnectionsListenerProxy proxy;
	EXPECT_EQ(proxy.GetNewConnection(), nullptr);
	proxy.AddListener(first);
	proxy.AddListener(second);
	// No listener has a pending request yet, so the proxy returns nothing.
	EXPECT_EQ(proxy.GetNewConnection(), nullptr);

	second->RequestConnect();
	EXPECT_NE(proxy.GetNewConnection(), nullptr);
	EXPECT_EQ(second->GetState(), LoopbackBuffer::State::Connected);

	first->RequestDisconnect();
	second->RequestDisconnect();
	first->RequestConnect();
	second->RequestConnect();
	// Both listeners have requests pending. The first listener added wins, and the second keeps
	// its request.
	EXPECT_NE(proxy.GetNewConnection(), nullptr);
	EXPECT_EQ(first->GetState(), LoopbackBuffer::State::Connected);
	EXPECT_EQ(second->GetState(), LoopbackBuffer::State::ConnectionRequested);

	proxy.ClearListeners();
	EXPECT_EQ(proxy.GetNewConnection(), nullptr);
	// Clearing drops the listeners without touching their pending requests.
	EXPECT_EQ(second->GetState(), LoopbackBuffer::State::ConnectionRequested);
}

} // namespace

} // namespace Varkhold
