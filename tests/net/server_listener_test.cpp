#include "net/server_listener.h"
#include "net_test_helpers.h"
#include "socket_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>

namespace Varkhold
{

using namespace NetTest;

namespace
{

// The greeting as the listener sends it: a 4-byte version, then a 2-byte UDP port, both copied in
// host byte order.
struct Handshake
{
	int32_t version = 0;
	uint16_t udp_port = 0;
};

// Pumps the listener until the raw client has its six handshake bytes.
bool ReadHandshake(ServerListener& listener, const Socket& client, Handshake& out)
{
	// Bytes build up across steps because a read may return only part of the greeting.
	std::vector<uint8_t> bytes;
	const bool done = PumpUntil([&] {
		// No join can complete while this client has not yet sent a datagram.
		EXPECT_EQ(listener.GetNewConnection(), nullptr);
		uint8_t buffer[6];
		// Asks only for the missing bytes, for example 2 after a first read of 4, so nothing past
		// the greeting is consumed.
		const ptrdiff_t n = ReceiveNow(client, buffer, 6 - bytes.size());
		if (n > 0)
			bytes.insert(bytes.end(), buffer, buffer + n);
		return bytes.size() == 6;
	});
	if (!done)
		return false;
	std::memcpy(&out.version, bytes.data(), 4);
	std::memcpy(&out.udp_port, bytes.data() + 4, 2);
	return true;
}

constexpr size_t c_max_pending = ServerListener::c_max_pending_clients;

// Raw clients that connected and read their greeting, and never send a datagram.
std::vector<Socket> GreetedClients(ServerListener& listener, const size_t count)
{
	std::vector<Socket> clients;
	for (size_t i = 0; i < count; ++i)
	{
		clients.push_back(ConnectedTcpSocket(listener.GetTcpPort()));
		Handshake handshake;
		// The index goes into the failure message to show which client did not get its greeting.
		EXPECT_TRUE(ReadHandshake(listener, clients.back(), handshake)) << i;
	}
	return clients;
}

// A prompt client: reads its greeting and sends its datagram at once.
IConnectionPtr CompleteJoin(ServerListener& listener, const Socket& client)
{
	Handshake handshake;
	if (!ReadHandshake(listener, client, handshake))
		return nullptr;
	const Socket udp = BoundUdpSocket(c_localhost);
	SendDatagramTo(udp, BytesOf(Messages::Dummy{}), handshake.udp_port);
	IConnectionPtr connection;
	// If the pump times out, the connection stays null and the caller sees that.
	PumpUntil([&] { return (connection = listener.GetNewConnection()) != nullptr; });
	return connection;
}

// Nothing to read and no end of stream.
bool IsStillOpen(const Socket& socket)
{
	uint8_t byte = 0;
	// A read that would block means the stream is still open. A zero return would mean it ended.
	return ReceiveNow(socket, &byte, 1) < 0 && IsTransientSocketError(LastSocketError());
}

class FixedClock
{
public:
	// The installed clock returns now, which tests move by hand. The destructor installs an empty
	// clock again.
	FixedClock() { Time::SetClock([this] { return now; }); }
	~FixedClock() { Time::SetClock({}); }
	Time now = Time::FromSeconds(1000);
};

} // namespace

TEST(ServerListener, TellsVersionAndConsecutivePortsAndCompletesOnTheRightDatagram)
{
	LogCapture log;
	// Two consecutive free ports, because the second client expects the port after the first.
	const uint16_t first_udp_port = FindFreeUdpPorts(2);
	ASSERT_NE(first_udp_port, 0);
	// A TCP port of 0 lets the system choose, so the tests connect through GetTcpPort.
	ServerListener listener(0, first_udp_port);
	ASSERT_TRUE(listener.IsOk());

	const Socket client_a = ConnectedTcpSocket(listener.GetTcpPort());
	Handshake a;
	ASSERT_TRUE(ReadHandshake(listener, client_a, a));
	EXPECT_EQ(a.version, 101);
	EXPECT_EQ(a.udp_port, first_udp_port);

	const Socket client_b = ConnectedTcpSocket(listener.GetTcpPort());
	Handshake b;
	ASSERT_TRUE(ReadHandshake(listener, client_b, b));
	EXPECT_EQ(b.udp_port, first_udp_port + 1);
	// Both greeted clients are still pending until their datagrams arrive.
	EXPECT_EQ(listener.PendingClientsCount(), 2u);

	// A stranger's datagram is logged, removed, and completes nothing.
	const Socket stranger = BoundUdpSocket(c_other_localhost);
	SendDatagramTo(stranger, BytesOf(Messages::Dummy{}), b.udp_port);
	ASSERT_TRUE(PumpUntil([&] {
		EXPECT_EQ(listener.GetNewConnection(), nullptr);
		return log.Count("Unknown user 127.0.0.2 trying to connect. Discard him.") == 1;
	}));
	// The stranger's datagram must not leave anything behind that completes b later or logs twice.
	EXPECT_EQ(listener.GetNewConnection(), nullptr);
	EXPECT_EQ(log.Count("Unknown user 127.0.0.2 trying to connect. Discard him."), 1u);

	const Socket udp_b = BoundUdpSocket(c_localhost);
	SendDatagramTo(udp_b, BytesOf(Messages::Dummy{}), b.udp_port);
	IConnectionPtr connection;
	ASSERT_TRUE(PumpUntil([&] { return (connection = listener.GetNewConnection()) != nullptr; }));
	// The connection's address is the client's UDP address and port, not its TCP side.
	EXPECT_EQ(connection->TextAddress(), "127.0.0.1:" + std::to_string(LocalPort(udp_b)));
	// Only a is left waiting.
	EXPECT_EQ(listener.PendingClientsCount(), 1u);
	EXPECT_FALSE(connection->IsDisconnected());
}

TEST(ServerListener, SkipsPortsInUseAndPortZero)
{
	const uint16_t first = FindFreeUdpPorts(2);
	ASSERT_NE(first, 0);
	// Holding the first port forces the listener to move on to the next one.
	const Socket occupier = MakeUdpSocket();
	ASSERT_TRUE(BindToAnyAddress(occupier, first));
	ServerListener listener(0, first);
	const Socket client = ConnectedTcpSocket(listener.GetTcpPort());
	Handshake handshake;
	ASSERT_TRUE(ReadHandshake(listener, client, handshake));
	EXPECT_EQ(handshake.udp_port, first + 1);

	// Starting at 65535, the second client would step past the top of the range; neither may get
	// port 0, and the two must differ.
	ServerListener wrapping(0, 65535);
	const Socket first_client = ConnectedTcpSocket(wrapping.GetTcpPort());
	const Socket second_client = ConnectedTcpSocket(wrapping.GetTcpPort());
	Handshake h1, h2;
	ASSERT_TRUE(ReadHandshake(wrapping, first_client, h1));
	ASSERT_TRUE(ReadHandshake(wrapping, second_client, h2));
	EXPECT_NE(h1.udp_port, 0);
	EXPECT_NE(h2.udp_port, 0);
	EXPECT_NE(h1.udp_port, h2.udp_port);
}

TEST(ServerListener, ClosesTheClientWhenNoUdpPortBinds)
{
	LogCapture log;
	// Every candidate port taken.
	const uint16_t first = FindFreeUdpPorts(ServerListener::c_udp_port_attempts);
	ASSERT_NE(first, 0);
	std::vector<Socket> occupiers;
	for (unsigned i = 0; i < ServerListener::c_udp_port_attempts; ++i)
	{
		occupiers.push_back(MakeUdpSocket());
		ASSERT_TRUE(BindToAnyAddress(occupiers.back(), uint16_t(first + i)));
	}
	ServerListener listener(0, first);
	const Socket client = ConnectedTcpSocket(listener.GetTcpPort());
	ASSERT_TRUE(PumpUntil([&] {
		// The result is ignored; the call only lets the listener run until it logs the failed
		// bind.
		listener.GetNewConnection();
		return log.HasLineStartingWith("EstablishingConnection can not bind udp socket. Error code: ");
	}));
	// The client whose bind failed is closed and not kept pending.
	EXPECT_TRUE(SeesEndOfStream(client));
	EXPECT_EQ(listener.PendingClientsCount(), 0u);
}

TEST(ServerListener, FullPendingListDropsItsOldestSoAPromptClientStillJoins)
{
	LogCapture log;
	FixedClock clock;
	ServerListener listener(0, FindFreeUdpPorts(unsigned(c_max_pending) + 1));
	// Fills the pending list to c_max_pending.
	std::vector<Socket> half_open = GreetedClients(listener, c_max_pending);

	const Socket fresh = ConnectedTcpSocket(listener.GetTcpPort());
	// The fresh client arrives with the list full. The oldest is dropped (max minus 1), the fresh
	// one is added (max), and its join removes it again (max minus 1).
	ASSERT_NE(CompleteJoin(listener, fresh), nullptr);
	EXPECT_EQ(log.Count("Too many clients trying to connect. Discard 127.0.0.1."), 1u);
	EXPECT_TRUE(SeesEndOfStream(half_open.front())) << "the oldest makes room";
	for (size_t i = 1; i < half_open.size(); ++i)
		EXPECT_TRUE(IsStillOpen(half_open[i])) << i;
	EXPECT_EQ(listener.PendingClientsCount(), c_max_pending - 1);

	// The others still have their full time.
	clock.now += Time::FromSeconds(29);
	listener.GetNewConnection();
	EXPECT_EQ(listener.PendingClientsCount(), c_max_pending - 1);
	clock.now += Time::FromSeconds(1);
	listener.GetNewConnection();
	EXPECT_EQ(listener.PendingClientsCount(), 0u);
	EXPECT_TRUE(SeesEndOfStream(half_open.back()));
	EXPECT_EQ(log.Count("Client 127.0.0.1 did not complete connection in time. Discard him."), c_max_pending - 1);
}

TEST(ServerListener, PendingClientsWhosePeerLeftFreeTheirSlotsAtOnce)
{
	LogCapture log;
	FixedClock clock; // never moves: the timeout cannot be what frees the slots
	// c_max_pending minus 1 leaving clients plus the early talker fill the list to exactly
	// c_max_pending.
	ServerListener listener(0, FindFreeUdpPorts(unsigned(c_max_pending) + 2));
	std::vector<Socket> leaving = GreetedClients(listener, c_max_pending - 1);
	// Bytes on the stream before the datagram are no sign of leaving.
	const Socket early_talker = ConnectedTcpSocket(listener.GetTcpPort());
	Handshake handshake;
	ASSERT_TRUE(ReadHandshake(listener, early_talker, handshake));
	const uint8_t early_bytes[] = {7, 8, 9};
	ASSERT_EQ(SendNow(early_talker, early_bytes, sizeof(early_bytes)), 3);
	ASSERT_EQ(listener.PendingClientsCount(), c_max_pending);

	// Half close politely, half reset the connection.
	for (size_t i = 0; i < leaving.size(); ++i)
	{
		if (i % 2 == 1)
		{
			// Linger on with a zero timeout makes close send a reset instead of an orderly end of
			// stream, so both kinds of leaving are exercised.
			const linger reset{1, 0};
			::setsockopt(leaving[i].Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
		}
		leaving[i].Close();
	}
	ASSERT_TRUE(PumpUntil([&] {
		EXPECT_EQ(listener.GetNewConnection(), nullptr);
		// Only the early talker stays. Its unread bytes must not count as leaving.
		return listener.PendingClientsCount() == 1;
	}));
	EXPECT_EQ(log.Count("Client 127.0.0.1 closed connection before completing it. Discard him."), leaving.size());

	const Socket udp = BoundUdpSocket(c_localhost);
	SendDatagramTo(udp, BytesOf(Messages::Dummy{}), handshake.udp_port);
	IConnectionPtr connection;
	ASSERT_TRUE(PumpUntil([&] { return (connection = listener.GetNewConnection()) != nullptr; }));
	uint8_t received[8] = {};
	// The three bytes sent before the datagram come through the new connection's reliable stream,
	// in order.
	ASSERT_TRUE(PumpUntil([&] { return connection->ReadRealiableData(received, sizeof(received)) == 3; }));
	EXPECT_EQ(received[0], 7);
	EXPECT_EQ(received[2], 9);
	// Freed slots meant the list never reached capacity.
	EXPECT_FALSE(log.HasLineStartingWith("Too many clients"));
}

TEST(ServerListener, FloodOfHalfOpenJoinsIsEachGreetedOrClosedAndAFreshClientStillJoins)
{
	LogCapture log;
	FixedClock clock;
	constexpr size_t c_flood = 200;
	// Ports for only c_max_pending clients, while 200 connect.
	ServerListener listener(0, FindFreeUdpPorts(unsigned(c_max_pending)));
	std::vector<Socket> flood;
	for (size_t i = 0; i < c_flood; ++i)
	{
		flood.push_back(ConnectedTcpSocket(listener.GetTcpPort()));
		ASSERT_TRUE(flood.back().IsValid());
	}

	// Each socket ends up with its greeting or its end of stream, none waiting.
	std::vector<size_t> got(c_flood, 0);
	std::vector<bool> settled(c_flood, false);
	size_t settled_count = 0;
	ASSERT_TRUE(PumpUntil([&] {
		EXPECT_EQ(listener.GetNewConnection(), nullptr);
		for (size_t i = 0; i < c_flood; ++i)
		{
			if (settled[i])
				continue;
			uint8_t buffer[6];
			const ptrdiff_t n = ReceiveNow(flood[i], buffer, 6 - got[i]);
			if (n > 0)
				got[i] += size_t(n);
			// A socket settles on its full greeting, on end of stream, or on a non-transient error
			// such as a reset.
			if (n == 0 || got[i] == 6 || (n < 0 && !IsTransientSocketError(LastSocketError())))
			{
				settled[i] = true;
				++settled_count;
			}
		}
		return settled_count == c_flood;
	}));
	// The list stays full at c_max_pending, and each of the other 200 minus c_max_pending clients
	// is logged as discarded.
	EXPECT_EQ(listener.PendingClientsCount(), c_max_pending);
	EXPECT_EQ(log.Count("Too many clients trying to connect. Discard 127.0.0.1."), c_flood - c_max_pending);

	const Socket fresh = ConnectedTcpSocket(listener.GetTcpPort());
	// Even after the flood, a prompt client still completes its join.
	EXPECT_NE(CompleteJoin(listener, fresh), nullptr);
}

TEST(ServerListener, ListenOnABusyPortFails)
{
	LogCapture log;
	ServerListener first(0, 0);
	ASSERT_TRUE(first.IsOk());
	// Listening again on the first listener's TCP port must fail and log the bind error.
	ServerListener second(first.GetTcpPort(), 0);
	EXPECT_FALSE(second.IsOk());
	EXPECT_TRUE(log.HasLineStartingWith("Can not bind listen socket. Error code: "));
	// A listener that failed to start hands out no connections.
	EXPECT_EQ(second.GetNewConnection(), nullptr);
}

} // namespace Varkhold
