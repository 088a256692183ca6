/*
 * Runs NetConnection over real loopback sockets whose far ends the test holds, and checks what its
 * reads return, what they log and when it counts as disconnected. UDP reads hand over whole
 * datagrams only from the peer address given at construction. Other datagrams are skipped a
 * bounded number at a time, under a rate-limited log line. A reset TCP stream disconnects the
 * connection and is logged once. FixedClock lets a test decide when time moves for the rate limit.
 */
#include "net/net_connection.h"
#include "net_test_helpers.h"
#include "socket_test_helpers.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace Varkhold
{

using namespace NetTest;

namespace
{

// Replaces the time source for its lifetime: time moves only when a test changes now, which starts
// at 500 seconds. The destructor restores the default clock.
class FixedClock
{
public:
	FixedClock() { Time::SetClock([this] { return now; }); }
	~FixedClock() { Time::SetClock({}); }
	Time now = Time::FromSeconds(500);
};

// A NetConnection over real sockets whose other ends the test holds.
struct ConnectionFixture
{
	// The peer connects before the accept, so AcceptWithin finds a pending connection. The
	// listener lives only for the constructor. NetConnection gets the accepted stream, its own UDP
	// socket, and peer_udp's address as the expected sender.
	ConnectionFixture()
	{
		const Socket listener = ListeningTcpSocket();
		peer_tcp = ConnectedTcpSocket(LocalPort(listener));
		Socket tcp = AcceptWithin(listener, 5000);
		Socket udp = BoundUdpSocket(c_localhost);
		udp_port = LocalPort(udp);
		peer_udp = BoundUdpSocket(c_localhost);
		connection = std::make_unique<NetConnection>(
			std::move(tcp), std::move(udp), MakeSocketAddress(NetAddress{c_localhost, LocalPort(peer_udp)}));
	}

	// Reads at most maximum bytes and shrinks the result to the count returned, so a read that
	// yields nothing gives an empty vector.
	Bytes ReadUnreliable(unsigned maximum = 1000)
	{
		Bytes out(maximum);
		out.resize(connection->ReadUnrealiableData(out.data(), maximum));
		return out;
	}

	Socket peer_tcp;
	Socket peer_udp;
	uint16_t udp_port = 0;
	std::unique_ptr<NetConnection> connection;
};

} // namespace

TEST(NetConnection, HandsOverWholeDatagramsFromThePeerOnly)
{
	LogCapture log;
	FixedClock clock;
	ConnectionFixture fixture;
	const Socket stranger = BoundUdpSocket(c_other_localhost);
	const Bytes good = Concat({BytesOf(Messages::RocketDeath{}), BytesOf(Messages::PlayerItemPickup{})});

	SendDatagramTo(stranger, good, fixture.udp_port);
	SendDatagramTo(fixture.peer_udp, Bytes(600, uint8_t(MessageId::PlayerItemPickup)), fixture.udp_port);
	SendDatagramTo(fixture.peer_udp, Bytes{uint8_t(MessageId::MonsterBirth), 1, 2, 3, 4}, fixture.udp_port);
	SendDatagramTo(fixture.peer_udp, Bytes{}, fixture.udp_port);
	SendDatagramTo(fixture.peer_udp, good, fixture.udp_port);

	EXPECT_EQ(fixture.ReadUnreliable(), good);
	EXPECT_TRUE(fixture.ReadUnreliable().empty());
	EXPECT_FALSE(fixture.connection->IsDisconnected());
	// Three skipped, one line: the log is rate-limited.
	ASSERT_EQ(log.Lines().size(), 1u);
	EXPECT_EQ(log.Lines()[0], "ReadUnrealiableData skipped stray datagram from 127.0.0.2:" +
		std::to_string(LocalPort(stranger)) + " (1 skipped)");

	// One second on, the rate limit lets the next stray line out, and its count includes strays
	// passed over silently since the first line.
	clock.now += Time::FromSeconds(1);
	SendDatagramTo(stranger, good, fixture.udp_port);
	EXPECT_TRUE(fixture.ReadUnreliable().empty());
	ASSERT_EQ(log.Lines().size(), 2u);
	EXPECT_NE(log.Lines()[1].find("(3 skipped)"), std::string::npos);
}

TEST(NetConnection, DatagramsPassThroughTheExtractorsOwnChecks)
{
	ConnectionFixture fixture;
	// A bad id is for the extractor to find; the datagram is handed over whole.
	const Bytes bad{uint8_t(MessageId::RocketDeath), 0, 0, 0, 9, 9};
	SendDatagramTo(fixture.peer_udp, bad, fixture.udp_port);
	EXPECT_EQ(fixture.ReadUnreliable(), bad);

	// One that does not fit now waits for a bigger read.
	const Bytes birth = BytesOf(Messages::MonsterBirth{});
	SendDatagramTo(fixture.peer_udp, birth, fixture.udp_port);
	EXPECT_TRUE(fixture.ReadUnreliable(20).empty());
	EXPECT_EQ(fixture.ReadUnreliable(21), birth);
}

TEST(NetConnection, StrayFloodIsSkippedInBoundedSteps)
{
	LogCapture log;
	ConnectionFixture fixture;
	const Socket stranger = BoundUdpSocket(c_other_localhost);
	// Eight strays more than one read may skip, followed by one good datagram from the peer.
	for (unsigned i = 0; i < NetConnection::c_max_skipped_datagrams_per_read + 8; ++i)
		SendDatagramTo(stranger, BytesOf(Messages::Dummy{}), fixture.udp_port);
	const Bytes good = BytesOf(Messages::TextMessage{});
	SendDatagramTo(fixture.peer_udp, good, fixture.udp_port);

	EXPECT_TRUE(fixture.ReadUnreliable().empty()); // gave up after the cap
	// The second read skips the last eight strays and reaches the good one; the whole flood costs
	// at most two log lines.
	EXPECT_EQ(fixture.ReadUnreliable(), good);
	EXPECT_LE(log.Lines().size(), 2u);
}

TEST(NetConnection, ResetStreamDisconnectsAndIsLoggedOnce)
{
	LogCapture log;
	ConnectionFixture fixture;
	// Linger on with a zero timeout makes close abort the stream instead of shutting it down
	// normally.
	const linger abort_on_close{1, 0};
	::setsockopt(fixture.peer_tcp.Fd(), SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof(abort_on_close));
	fixture.peer_tcp.Close(); // sends a reset

	uint8_t buffer[64];
	ASSERT_TRUE(PumpUntil([&] {
		EXPECT_EQ(fixture.connection->ReadRealiableData(buffer, sizeof(buffer)), 0u);
		return fixture.connection->IsDisconnected();
	}));
	// Once disconnected, reads keep returning 0 and add no log line; 104 is ECONNRESET on Linux.
	// TextAddress shows the peer's UDP address.
	EXPECT_EQ(fixture.connection->ReadRealiableData(buffer, sizeof(buffer)), 0u);
	EXPECT_EQ(log.Lines(), std::vector<std::string>{"ReadRealiableData error: 104"});
	EXPECT_EQ(fixture.connection->TextAddress(), "127.0.0.1:" + std::to_string(LocalPort(fixture.peer_udp)));
}

TEST(NetConnection, ReadinessTestWorksForHighDescriptors)
{
	ConnectionFixture fixture;
	const Socket udp = BoundUdpSocket(c_localhost);
	// 1500 lies above the 1024 descriptors a standard fd_set holds. dup2 places a copy of the UDP
	// socket there, so a datagram sent to udp's port makes the high descriptor readable.
	const int high_fd = ::dup2(udp.Fd(), 1500);
	if (high_fd != 1500)
		GTEST_SKIP() << "no descriptor 1500 here";
	const Socket high(high_fd);
	EXPECT_FALSE(IsSocketReady(high));
	SendDatagramTo(fixture.peer_udp, Bytes{1}, LocalPort(udp));
	EXPECT_TRUE(IsSocketReady(high));
}

} // namespace Varkhold
