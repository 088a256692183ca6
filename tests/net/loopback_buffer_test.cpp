/*
 * Tests LoopbackBuffer, an in-process link with a client end and a server end. RequestConnect
 * moves the buffer from NoConnection to ConnectionRequested. GetNewConnection then hands out the
 * server end once and moves it to Connected, and RequestDisconnect returns it to NoConnection.
 * Each end carries reliable and unreliable data as separate byte streams. Disconnecting or
 * reconnecting cuts off the old ends and empties what they queued. The last tests check
 * ByteQueue's compaction and pass whole messages both ways through PeerConnection.
 */
#include "net/loopback_buffer.h"
#include "net/peer_connection.h"
#include "net_test_helpers.h"

#include <gtest/gtest.h>

#include <numeric>

namespace Varkhold
{

using namespace NetTest;

namespace
{

// One read call of at most maximum bytes, with the result cut to the count returned.
Bytes ReadAll(IConnection& connection, bool reliable, unsigned maximum = 4096)
{
	Bytes out(maximum);
	const unsigned n = reliable ? connection.ReadRealiableData(out.data(), maximum)
		: connection.ReadUnrealiableData(out.data(), maximum);
	out.resize(n);
	return out;
}

} // namespace

TEST(LoopbackBuffer, StatesAndHandingOutTheServerEndOnce)
{
	LoopbackBuffer buffer;
	EXPECT_EQ(buffer.GetNewConnection(), nullptr);
	EXPECT_EQ(buffer.GetClientSideConnection(), nullptr);
	EXPECT_EQ(buffer.GetState(), LoopbackBuffer::State::NoConnection);

	buffer.RequestConnect();
	EXPECT_EQ(buffer.GetState(), LoopbackBuffer::State::ConnectionRequested);
	const IConnectionPtr server = buffer.GetNewConnection();
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(buffer.GetState(), LoopbackBuffer::State::Connected);
	// The server end is handed out only once per connection.
	EXPECT_EQ(buffer.GetNewConnection(), nullptr);
	EXPECT_EQ(server->TextAddress(), "loopback");

	buffer.RequestDisconnect();
	EXPECT_EQ(buffer.GetState(), LoopbackBuffer::State::NoConnection);
	EXPECT_TRUE(server->IsDisconnected());
	EXPECT_EQ(buffer.GetNewConnection(), nullptr);
}

TEST(LoopbackBuffer, UnreliablePacketsArriveAsOneByteSequence)
{
	LoopbackBuffer buffer;
	buffer.RequestConnect();
	const IConnectionPtr client = buffer.GetClientSideConnection();
	const IConnectionPtr server = buffer.GetNewConnection();
	const Bytes a{1, 2, 3, 4, 5};
	const Bytes b{6, 7, 8, 9, 10, 11, 12};
	client->SendUnreliablePacket(a.data(), unsigned(a.size()));
	client->SendUnreliablePacket(b.data(), unsigned(b.size()));
	client->SendReliablePacket(b.data(), unsigned(b.size()));
	// Unreliable packets keep no boundaries: a and b arrive as one run of 12 bytes. Reliable data
	// is a separate stream, read here 3 bytes and then 4 bytes. Nothing is sent back to the
	// client.
	EXPECT_EQ(ReadAll(*server, false), Concat({a, b}));
	EXPECT_EQ(ReadAll(*server, true, 3), (Bytes{6, 7, 8}));
	EXPECT_EQ(ReadAll(*server, true), (Bytes{9, 10, 11, 12}));
	EXPECT_TRUE(ReadAll(*server, true).empty());
	EXPECT_TRUE(ReadAll(*client, true).empty());
}

TEST(LoopbackBuffer, ClientDisconnectIsNotSeenByTheServerEnd)
{
	LoopbackBuffer buffer;
	buffer.RequestConnect();
	const IConnectionPtr client = buffer.GetClientSideConnection();
	const IConnectionPtr server = buffer.GetNewConnection();
	const Bytes a{1, 2, 3};
	client->SendReliablePacket(a.data(), 3);
	// Disconnect on the client end marks only that end. The server can still read what was queued
	// before it.
	client->Disconnect();
	EXPECT_TRUE(client->IsDisconnected());
	EXPECT_FALSE(server->IsDisconnected());
	EXPECT_EQ(ReadAll(*server, true), a);
	server->SendReliablePacket(a.data(), 3);
	// Data sent by the server after the client disconnected does not reach the client.
	EXPECT_TRUE(ReadAll(*client, true).empty());
}

TEST(LoopbackBuffer, DisconnectEmptiesQueuesAndDropsSends)
{
	LoopbackBuffer buffer;
	buffer.RequestConnect();
	const IConnectionPtr client = buffer.GetClientSideConnection();
	const IConnectionPtr server = buffer.GetNewConnection();
	const Bytes a{1, 2, 3};
	client->SendReliablePacket(a.data(), 3);
	server->SendUnreliablePacket(a.data(), 3);

	// Both directions are emptied, and a send made afterwards is dropped, so the next connection
	// starts with empty streams.
	buffer.RequestDisconnect();
	EXPECT_TRUE(client->IsDisconnected());
	EXPECT_TRUE(ReadAll(*server, true).empty());
	EXPECT_TRUE(ReadAll(*client, false).empty());
	client->SendReliablePacket(a.data(), 3);

	buffer.RequestConnect();
	EXPECT_TRUE(ReadAll(*buffer.GetNewConnection(), true).empty());
	EXPECT_TRUE(ReadAll(*buffer.GetClientSideConnection(), false).empty());
}

TEST(LoopbackBuffer, SecondConnectRequestCutsOffTheOldEnds)
{
	LoopbackBuffer buffer;
	buffer.RequestConnect();
	const IConnectionPtr old_client = buffer.GetClientSideConnection();
	const IConnectionPtr old_server = buffer.GetNewConnection();
	const Bytes half_message{uint8_t(MessageId::MonsterBirth), 1, 2};
	old_client->SendReliablePacket(half_message.data(), 3);

	// A second request while connected cuts off both old ends and waits again for
	// GetNewConnection.
	buffer.RequestConnect();
	EXPECT_EQ(buffer.GetState(), LoopbackBuffer::State::ConnectionRequested);
	EXPECT_TRUE(old_client->IsDisconnected());
	EXPECT_TRUE(old_server->IsDisconnected());
	// Sends through the cut-off end must not reach the new stream either.
	old_client->SendReliablePacket(half_message.data(), 3);

	const IConnectionPtr server = buffer.GetNewConnection();
	ASSERT_NE(server, nullptr);
	EXPECT_NE(server, old_server);
	EXPECT_TRUE(ReadAll(*server, true).empty()); // no stale half message in the new stream
}

TEST(LoopbackBuffer, EndOutlivingItsBufferStaysInert)
{
	IConnectionPtr client;
	{
		LoopbackBuffer buffer;
		buffer.RequestConnect();
		// Only the client end is kept, and the buffer is destroyed when this block ends.
		client = buffer.GetClientSideConnection();
	}
	const Bytes a{1};
	client->SendReliablePacket(a.data(), 1);
	// The end reports that it is disconnected and has nothing to read.
	EXPECT_TRUE(client->IsDisconnected());
	EXPECT_TRUE(ReadAll(*client, true).empty());
}

TEST(ByteQueue, CompactsOnlyWhenLittleIsLeftOfABigQueue)
{
	Bytes data(100);
	std::iota(data.begin(), data.end(), uint8_t(0));
	Bytes out(100);

	ByteQueue compacted;
	compacted.Append(data.data(), 100);
	// Trace: after reading 95 of 100 bytes, only the last 5 stay in data and the read position
	// goes back to 0.
	EXPECT_EQ(compacted.Read(out.data(), 95), 95u);
	EXPECT_EQ(compacted.data, Bytes(data.begin() + 95, data.end()));
	EXPECT_EQ(compacted.read_position, 0u);

	ByteQueue kept;
	kept.Append(data.data(), 100);
	// After reading only 90, the 10 bytes left are not moved and the position stays at 90. Reading
	// the rest empties data.
	EXPECT_EQ(kept.Read(out.data(), 90), 90u);
	EXPECT_EQ(kept.data.size(), 100u);
	EXPECT_EQ(kept.read_position, 90u);
	EXPECT_EQ(kept.Read(out.data(), 100), 10u);
	EXPECT_TRUE(kept.data.empty());

	ByteQueue small;
	// 63 bytes are read in full, yet data keeps its 63 bytes.
	small.Append(data.data(), 63);
	EXPECT_EQ(small.Read(out.data(), 63), 63u);
	EXPECT_EQ(small.data.size(), 63u); // below 64 bytes a queue only grows
}

TEST(LoopbackBuffer, EndsExchangeEveryMessage)
{
	const auto buffer = std::make_shared<LoopbackBuffer>();
	buffer->RequestConnect();
	PeerConnection client(buffer->GetClientSideConnection());
	PeerConnection server(buffer->GetNewConnection());

	const std::vector<Bytes> to_client = SampleServerMessages();
	// Even-indexed messages go reliably and odd-indexed ones unreliably, and each ends with a
	// Flush.
	for (size_t i = 0; i < to_client.size(); ++i)
		if (i % 2 == 0)
			server.sender.SendReliableMessage(to_client[i].data(), unsigned(to_client[i].size()));
	for (size_t i = 0; i < to_client.size(); ++i)
		if (i % 2 == 1)
			server.sender.SendUnreliableMessage(to_client[i].data(), unsigned(to_client[i].size()));
	server.sender.Flush();
	for (const Bytes& message : SampleClientMessages())
		client.sender.SendUnreliableMessage(message.data(), unsigned(message.size()));
	client.sender.Flush();

	ClientHandler client_handler;
	client.extractor.ProcessMessages(client_handler);
	std::vector<Bytes> expected;
	// The client is expected to get every reliable message first, in order, and then the
	// unreliable ones.
	for (size_t i = 0; i < to_client.size(); i += 2)
		expected.push_back(to_client[i]);
	for (size_t i = 1; i < to_client.size(); i += 2)
		expected.push_back(to_client[i]);
	EXPECT_EQ(client_handler.received, expected);

	ServerHandler server_handler;
	server.extractor.ProcessMessages(server_handler);
	EXPECT_EQ(server_handler.received, SampleClientMessages());
}

} // namespace Varkhold
