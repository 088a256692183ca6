#include "net/message_extractor.h"
#include "net/net.h"
#include "net/net_connection.h"
#include "net/peer_connection.h"
#include "net/server_listener.h"
#include "net_test_helpers.h"
#include "socket_test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>

namespace Varkhold
{

using namespace NetTest;

namespace
{

// A clock that moves on by a step every time it is read: a waiting loop that
// reads it runs out of time after a bounded number of rounds.
class SteppingClock
{
public:
	explicit SteppingClock(Time step)
	{
		Time::SetClock([this, step] {
			now_ += step;
			return now_;
		});
	}
	~SteppingClock() { Time::SetClock({}); }

private:
	Time now_;
};

struct ConnectedPair
{
	std::shared_ptr<ServerListener> listener;
	IConnectionPtr client;
	IConnectionPtr server;
};

// The real handshake: the client connects on another thread while this one
// runs the listener, as the server's loop would.
ConnectedPair Connect(Net& net, uint16_t local_tcp_port = 0)
{
	ConnectedPair pair;
	const uint16_t first_udp_port = FindFreeUdpPorts(1);
	pair.listener = std::make_shared<ServerListener>(0, first_udp_port);
	if (!pair.listener->IsOk())
		return pair;
	const NetAddress server{c_localhost, pair.listener->GetTcpPort()};
	auto client = std::async(std::launch::async,
		[&net, server, local_tcp_port] { return net.ConnectToServer(server, 0, local_tcp_port); });
	PumpUntil([&] { return (pair.server = pair.listener->GetNewConnection()) != nullptr; });
	pair.client = client.get();
	return pair;
}

} // namespace

TEST(NetConnect, EndsExchangeEveryMessageOverTcpAndUdp)
{
	LogCapture log;
	Net net;
	EXPECT_EQ(log.Count("WinSock2 started"), 1u);
	ConnectedPair pair = Connect(net);
	ASSERT_NE(pair.client, nullptr);
	ASSERT_NE(pair.server, nullptr);

	PeerConnection client(pair.client);
	PeerConnection server(pair.server);
	const std::vector<Bytes> samples = SampleServerMessages();
	std::vector<Bytes> reliable, unreliable;
	for (size_t i = 0; i < samples.size(); ++i)
	{
		if (i % 2 == 0)
		{
			server.sender.SendReliableMessage(samples[i].data(), unsigned(samples[i].size()));
			reliable.push_back(samples[i]);
		}
		else
		{
			server.sender.SendUnreliableMessage(samples[i].data(), unsigned(samples[i].size()));
			unreliable.push_back(samples[i]);
		}
	}
	server.sender.Flush();
	for (const Bytes& message : SampleClientMessages())
		client.sender.SendUnreliableMessage(message.data(), unsigned(message.size()));
	client.sender.Flush();

	ClientHandler client_handler;
	ASSERT_TRUE(PumpUntil([&] {
		client.extractor.ProcessMessages(client_handler);
		return client_handler.received.size() == samples.size();
	}));
	std::vector<Bytes> expected = reliable; // reliable first, then the one datagram
	expected.insert(expected.end(), unreliable.begin(), unreliable.end());
	EXPECT_EQ(client_handler.received, expected);

	// The four handshake datagrams reach the server's extractor and are skipped.
	ServerHandler server_handler;
	ASSERT_TRUE(PumpUntil([&] {
		server.extractor.ProcessMessages(server_handler);
		return !server_handler.received.empty();
	}));
	EXPECT_EQ(server_handler.received, SampleClientMessages());
	EXPECT_TRUE(server.extractor.IsValid());
	EXPECT_EQ(log.Lines(), std::vector<std::string>{"WinSock2 started"});
}

TEST(NetConnect, FixedLocalTcpPortCanBeUsedAgainAtOnce)
{
	Net net;
	const uint16_t local_tcp_port = FindFreeTcpPort();
	ConnectedPair first = Connect(net, local_tcp_port);
	ASSERT_NE(first.client, nullptr);
	ASSERT_NE(first.server, nullptr);
	first.client.reset(); // the client closes first: its port goes into TIME_WAIT
	first.server.reset();

	ConnectedPair second = Connect(net, local_tcp_port);
	EXPECT_NE(second.client, nullptr);
	EXPECT_NE(second.server, nullptr);
}

TEST(NetConnect, HundredKilobytesReliableRoundTripThroughPartialReads)
{
	Net net;
	ConnectedPair pair = Connect(net);
	ASSERT_NE(pair.client, nullptr);
	ASSERT_NE(pair.server, nullptr);

	Bytes data(100 * 1024);
	for (size_t i = 0; i < data.size(); ++i)
		data[i] = uint8_t(i * 31 + i / 251);
	pair.server->SendReliablePacket(data.data(), unsigned(data.size()));

	Bytes received;
	uint8_t buffer[1000];
	ASSERT_TRUE(PumpUntil([&] {
		pair.server->ReadRealiableData(buffer, 0); // lets the server end send what is held back
		const unsigned n = pair.client->ReadRealiableData(buffer, 777);
		received.insert(received.end(), buffer, buffer + n);
		return received.size() >= data.size();
	}));
	EXPECT_EQ(received, data);

	pair.client->SendReliablePacket(received.data(), unsigned(received.size()));
	Bytes echoed;
	ASSERT_TRUE(PumpUntil([&] {
		pair.client->ReadRealiableData(buffer, 0);
		const unsigned n = pair.server->ReadRealiableData(buffer, sizeof(buffer));
		echoed.insert(echoed.end(), buffer, buffer + n);
		return echoed.size() >= data.size();
	}));
	EXPECT_EQ(echoed, data);
	EXPECT_FALSE(pair.client->IsDisconnected());
	EXPECT_FALSE(pair.server->IsDisconnected());
}

TEST(NetConnect, PeerCloseDisconnectsAndLaterSendsDoNotKillTheProcess)
{
	LogCapture log;
	Net net;
	ConnectedPair pair = Connect(net);
	ASSERT_NE(pair.client, nullptr);
	ASSERT_NE(pair.server, nullptr);

	pair.client.reset(); // closes both its sockets
	const Bytes message = BytesOf(Messages::MapChange{});
	// Sending into the closed stream: the peer answers with a reset, and the
	// next send fails with EPIPE, which must not raise SIGPIPE.
	ASSERT_TRUE(PumpUntil([&] {
		pair.server->SendReliablePacket(message.data(), unsigned(message.size()));
		pair.server->SendUnreliablePacket(message.data(), unsigned(message.size()));
		return pair.server->IsDisconnected();
	}));
	EXPECT_TRUE(log.HasLineStartingWith("SendReliablePacket error: "));
	uint8_t buffer[16];
	EXPECT_EQ(pair.server->ReadRealiableData(buffer, sizeof(buffer)), 0u);
	EXPECT_EQ(pair.server->ReadUnrealiableData(buffer, sizeof(buffer)), 0u);
}

TEST(NetConnect, ReadSeesThePeerClosing)
{
	Net net;
	ConnectedPair pair = Connect(net);
	ASSERT_NE(pair.client, nullptr);
	ASSERT_NE(pair.server, nullptr);
	pair.server->Disconnect();
	uint8_t buffer[16];
	ASSERT_TRUE(PumpUntil([&] {
		EXPECT_EQ(pair.client->ReadRealiableData(buffer, sizeof(buffer)), 0u);
		return pair.client->IsDisconnected();
	}));
}

TEST(NetConnect, PeerThatStopsReadingIsDisconnectedPastTheBacklog)
{
	LogCapture log;
	Net net;
	ConnectedPair pair = Connect(net);
	ASSERT_NE(pair.client, nullptr);
	ASSERT_NE(pair.server, nullptr);

	const Bytes chunk(64 * 1024, uint8_t(MessageId::Dummy));
	size_t sent = 0;
	while (!pair.server->IsDisconnected() && sent < 64 * NetConnection::c_max_pending_reliable_bytes)
	{
		pair.server->SendReliablePacket(chunk.data(), unsigned(chunk.size())); // returns at once
		sent += chunk.size();
	}
	EXPECT_TRUE(pair.server->IsDisconnected());
	EXPECT_TRUE(log.HasLineStartingWith("SendReliablePacket error: peer does not read"));
}

TEST(NetConnect, ClientFailsCleanlyOnABadHandshake)
{
	struct Case
	{
		const char* name;
		Bytes answer; // what the server sends before it closes
		const char* expected_log;
	};
	const Case cases[] = {
		{"version mismatch", {100, 0, 0, 0, 0x40, 0x1F},
			"ConnectToServerCan not connect to server - protocol version mismatch."},
		{"port 0", {101, 0, 0, 0, 0, 0}, "ConnectToServer server gave no udp port."},
		{"closed after 3 bytes", {101, 0, 0}, "ConnectToServer server closed connection during handshake."},
		{"closed after 5 bytes", {101, 0, 0, 0, 7}, "ConnectToServer server closed connection during handshake."},
	};
	Net net;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		LogCapture log;
		const Socket server = ListeningTcpSocket();
		const NetAddress address{c_localhost, LocalPort(server)};
		const uint16_t client_udp_port = FindFreeUdpPorts(1);
		auto client = std::async(std::launch::async,
			[&net, address, client_udp_port] { return net.ConnectToServer(address, client_udp_port, 0); });

		{
			Socket accepted = AcceptWithin(server, 5000);
			ASSERT_TRUE(accepted.IsValid());
			// Byte by byte: the client must put the pieces together. It may
			// close as soon as it has seen enough (a wrong version), and then
			// the rest cannot be sent.
			for (const uint8_t byte : c.answer)
				if (SendNow(accepted, &byte, 1) != 1)
					break;
			if (c.answer.size() < 6)
				accepted.Close();
			const IConnectionPtr result = client.get();
			EXPECT_EQ(result, nullptr);
			EXPECT_EQ(log.Lines(), std::vector<std::string>{c.expected_log});
			if (c.answer.size() == 6)
			{
				EXPECT_TRUE(SeesEndOfStream(accepted)); // the client closed its stream
			}
		}
		// Its UDP port is free again.
		const Socket rebind = MakeUdpSocket();
		EXPECT_TRUE(BindToAnyAddress(rebind, client_udp_port));
	}
}

TEST(NetConnect, SilentServerTimesOutInsteadOfHanging)
{
	LogCapture log;
	const Socket server = ListeningTcpSocket(); // the kernel accepts; nobody answers
	SteppingClock clock(Time::FromSeconds(1));
	Net net;
	EXPECT_EQ(net.ConnectToServer(NetAddress{c_localhost, LocalPort(server)}, 0, 0), nullptr);
	EXPECT_EQ(log.Lines().back(), "ConnectToServer server does not answer, handshake timed out.");
}

TEST(NetConnect, RefusedConnectFails)
{
	LogCapture log;
	Net net;
	const uint16_t closed_port = FindFreeTcpPort();
	EXPECT_EQ(net.ConnectToServer(NetAddress{c_localhost, closed_port}, 0, 0), nullptr);
	EXPECT_EQ(log.Lines().back(), "ConnectToServer can not connect to server. Error code: 111");
}

} // namespace Varkhold
