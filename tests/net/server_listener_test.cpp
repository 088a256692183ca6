#include "net/server_listener.h"
#include "net_test_helpers.h"
#include "socket_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Varkhold
{

using namespace NetTest;

namespace
{

struct Handshake
{
	int32_t version = 0;
	uint16_t udp_port = 0;
};

// Pumps the listener until the raw client has its six handshake bytes.
bool ReadHandshake(ServerListener& listener, const Socket& client, Handshake& out)
{
	std::vector<uint8_t> bytes;
	const bool done = PumpUntil([&] {
		EXPECT_EQ(listener.GetNewConnection(), nullptr);
		uint8_t buffer[6];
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

class FixedClock
{
public:
	FixedClock() { Time::SetClock([this] { return now; }); }
	~FixedClock() { Time::SetClock({}); }
	Time now = Time::FromSeconds(1000);
};

} // namespace

TEST(ServerListener, TellsVersionAndConsecutivePortsAndCompletesOnTheRightDatagram)
{
	LogCapture log;
	const uint16_t first_udp_port = FindFreeUdpPorts(2);
	ASSERT_NE(first_udp_port, 0);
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
	EXPECT_EQ(listener.PendingClientsCount(), 2u);

	// A stranger's datagram is logged, removed, and completes nothing.
	const Socket stranger = BoundUdpSocket(c_other_localhost);
	SendDatagramTo(stranger, BytesOf(Messages::Dummy{}), b.udp_port);
	ASSERT_TRUE(PumpUntil([&] {
		EXPECT_EQ(listener.GetNewConnection(), nullptr);
		return log.Count("Unknown user 127.0.0.2 trying to connect. Discard him.") == 1;
	}));
	EXPECT_EQ(listener.GetNewConnection(), nullptr);
	EXPECT_EQ(log.Count("Unknown user 127.0.0.2 trying to connect. Discard him."), 1u);

	const Socket udp_b = BoundUdpSocket(c_localhost);
	SendDatagramTo(udp_b, BytesOf(Messages::Dummy{}), b.udp_port);
	IConnectionPtr connection;
	ASSERT_TRUE(PumpUntil([&] { return (connection = listener.GetNewConnection()) != nullptr; }));
	EXPECT_EQ(connection->TextAddress(), "127.0.0.1:" + std::to_string(LocalPort(udp_b)));
	EXPECT_EQ(listener.PendingClientsCount(), 1u);
	EXPECT_FALSE(connection->IsDisconnected());
}

TEST(ServerListener, SkipsPortsInUseAndPortZero)
{
	const uint16_t first = FindFreeUdpPorts(2);
	ASSERT_NE(first, 0);
	const Socket occupier = MakeUdpSocket();
	ASSERT_TRUE(BindToAnyAddress(occupier, first));
	ServerListener listener(0, first);
	const Socket client = ConnectedTcpSocket(listener.GetTcpPort());
	Handshake handshake;
	ASSERT_TRUE(ReadHandshake(listener, client, handshake));
	EXPECT_EQ(handshake.udp_port, first + 1);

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
		listener.GetNewConnection();
		return log.HasLineStartingWith("EstablishingConnection can not bind udp socket. Error code: ");
	}));
	EXPECT_TRUE(SeesEndOfStream(client));
	EXPECT_EQ(listener.PendingClientsCount(), 0u);
}

TEST(ServerListener, PendingClientsTimeOutAndAreCapped)
{
	LogCapture log;
	FixedClock clock;
	const uint16_t first = FindFreeUdpPorts(unsigned(ServerListener::c_max_pending_clients));
	ASSERT_NE(first, 0);
	ServerListener listener(0, first);

	std::vector<Socket> clients;
	for (size_t i = 0; i < ServerListener::c_max_pending_clients; ++i)
	{
		clients.push_back(ConnectedTcpSocket(listener.GetTcpPort()));
		Handshake handshake;
		ASSERT_TRUE(ReadHandshake(listener, clients.back(), handshake));
	}
	const Socket one_too_many = ConnectedTcpSocket(listener.GetTcpPort());
	ASSERT_TRUE(PumpUntil([&] {
		listener.GetNewConnection();
		return log.HasLineStartingWith("Too many clients trying to connect.");
	}));
	EXPECT_TRUE(SeesEndOfStream(one_too_many));
	EXPECT_EQ(listener.PendingClientsCount(), ServerListener::c_max_pending_clients);

	clock.now += Time::FromSeconds(29);
	listener.GetNewConnection();
	EXPECT_EQ(listener.PendingClientsCount(), ServerListener::c_max_pending_clients);
	clock.now += Time::FromSeconds(1);
	listener.GetNewConnection();
	EXPECT_EQ(listener.PendingClientsCount(), 0u);
	EXPECT_TRUE(SeesEndOfStream(clients.front()));
	EXPECT_TRUE(log.HasLineStartingWith("Client 127.0.0.1 did not complete connection in time."));
}

TEST(ServerListener, ListenOnABusyPortFails)
{
	LogCapture log;
	ServerListener first(0, 0);
	ASSERT_TRUE(first.IsOk());
	ServerListener second(first.GetTcpPort(), 0);
	EXPECT_FALSE(second.IsOk());
	EXPECT_TRUE(log.HasLineStartingWith("Can not bind listen socket. Error code: "));
	EXPECT_EQ(second.GetNewConnection(), nullptr);
}

} // namespace Varkhold
