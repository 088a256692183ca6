/*
 * Feeds byte streams from a scripted connection through MessageExtractor and compares what the
 * handlers receive. Streams are cut into chunks of chosen or random sizes and spread over several
 * ProcessMessages calls. Messages split across reads must come out whole and in order, with the
 * reliable stream handled before the unreliable one. An invalid id stops the extractor for good,
 * unknown ids are logged and skipped, and Dummy records are dropped without a log line.
 */
#include "net/message_extractor.h"
#include "net_test_helpers.h"

#include <gtest/gtest.h>

#include <random>

namespace Varkhold
{

using namespace NetTest;

// Compile-time check that each test handler's id set equals the set for its side, so a handler
// that misses an id fails the build.
static_assert(HandledMessageIds<ClientHandler>() == c_client_message_ids);
static_assert(HandledMessageIds<ServerHandler>() == c_server_message_ids);

namespace
{

// Cuts the stream into pieces of the given sizes, capping each at what remains and stopping at the
// first empty piece; whatever is left becomes one last chunk. A 25-byte stream with sizes {10, 11}
// gives 10, 11 and 4 bytes. Empty sizes give the whole stream as one chunk, and an empty stream
// gives none.
std::deque<Bytes> Split(const Bytes& stream, const std::vector<size_t>& chunk_sizes)
{
	std::deque<Bytes> chunks;
	size_t position = 0;
	for (const size_t size : chunk_sizes)
	{
		const size_t n = std::min(size, stream.size() - position);
		if (n == 0)
			break;
		chunks.emplace_back(stream.begin() + position, stream.begin() + position + n);
		position += n;
	}
	if (position < stream.size())
		chunks.emplace_back(stream.begin() + position, stream.end());
	return chunks;
}

// Both the birth and its embedded state carry the id, so the 21-byte messages built from different
// ids differ from one another.
Bytes MonsterBirthBytes(uint16_t id)
{
	Messages::MonsterBirth birth;
	birth.monster_id = id;
	birth.initial_state.monster_id = id;
	return BytesOf(birth);
}

} // namespace

TEST(MessageExtractor, DispatchesWholeMessagesWhateverTheChunking)
{
	// 47 births and a rocket state make exactly 1000 bytes; more follow.
	std::vector<Bytes> messages;
	for (uint16_t i = 0; i < 47; ++i)
		messages.push_back(MonsterBirthBytes(i));
	messages.push_back(BytesOf(Messages::RocketState{}));
	for (const Bytes& sample : SampleServerMessages())
		messages.push_back(sample);
	const Bytes stream = Concat(messages);
	ASSERT_EQ(Concat(std::vector<Bytes>(messages.begin(), messages.begin() + 48)).size(), 1000u);

	struct Case
	{
		const char* name;
		std::vector<size_t> chunks; // the rest of the stream comes as one last chunk
	};
	// 47 births of 21 bytes make 987, leaving 13 for the rocket state. "10 and 11" splits the
	// first birth in the middle, "exactly 1000" cuts on a boundary, and "999 then 2" leaves the
	// rocket state's last byte for the next chunk.
	const std::vector<Case> cases = {
		{"all at once", {}},
		{"21-byte message in 10 and 11", {10, 11}},
		{"exactly 1000", {1000}},
		{"999 then 2", {999, 2}},
		{"one byte at a time", std::vector<size_t>(stream.size(), 1)},
		{"primes", {7, 13, 500, 3, 997, 1}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Each case gets a fresh connection and extractor, so no bytes held back from an earlier
		// case carry into this one.
		const auto connection = std::make_shared<ScriptedConnection>();
		connection->reliable_chunks = Split(stream, c.chunks);
		MessageExtractor extractor(connection);
		ClientHandler handler;
		extractor.ProcessMessages(handler);
		EXPECT_EQ(handler.received, messages);
		EXPECT_TRUE(extractor.IsValid());
	}
}

TEST(MessageExtractor, IncompleteMessageWaitsForTheNextCall)
{
	const auto connection = std::make_shared<ScriptedConnection>();
	MessageExtractor extractor(connection);
	ClientHandler handler;
	const Bytes birth = MonsterBirthBytes(5);
	// Only 10 of the birth's 21 bytes arrive: the extractor must keep them and dispatch nothing
	// until the rest come.
	connection->reliable_chunks.emplace_back(birth.begin(), birth.begin() + 10);
	extractor.ProcessMessages(handler);
	EXPECT_TRUE(handler.received.empty());

	connection->reliable_chunks.emplace_back(birth.begin() + 10, birth.end());
	extractor.ProcessMessages(handler);
	ASSERT_EQ(handler.received.size(), 1u);
	EXPECT_EQ(handler.received[0], birth);
}

TEST(MessageExtractor, ReliableBeforeUnreliable)
{
	const auto connection = std::make_shared<ScriptedConnection>();
	const Bytes rocket = BytesOf(Messages::RocketDeath{});
	const Bytes change = BytesOf(Messages::MapChange{});
	connection->unreliable_chunks.push_back(rocket);
	connection->reliable_chunks.push_back(change);
	MessageExtractor extractor(connection);
	ClientHandler handler;
	// The unreliable chunk was queued first, yet a single call dispatches the reliable stream's
	// message before it.
	extractor.ProcessMessages(handler);
	EXPECT_EQ(handler.received, (std::vector<Bytes>{change, rocket}));
}

TEST(MessageExtractor, InvalidIdStopsForGoodAfterDispatchingWhatCameBefore)
{
	const Bytes before = BytesOf(Messages::PlayerPosition{});
	// Each value is refused as an id. The bad byte sits between two good messages: only the first
	// is dispatched, the second and the queued unreliable message are dropped, and the failure
	// writes no log line.
	for (const uint8_t bad : {uint8_t(0), uint8_t(33), uint8_t(255)})
	{
		SCOPED_TRACE(int(bad));
		LogCapture log;
		const auto connection = std::make_shared<ScriptedConnection>();
		connection->reliable_chunks.push_back(Concat({before, {bad}, before}));
		connection->unreliable_chunks.push_back(before);
		MessageExtractor extractor(connection);
		ClientHandler handler;
		extractor.ProcessMessages(handler);
		EXPECT_EQ(handler.received, (std::vector<Bytes>{before}));
		EXPECT_FALSE(extractor.IsValid());

		connection->reliable_chunks.push_back(before);
		const unsigned reads = connection->reads;
		extractor.ProcessMessages(handler);
		EXPECT_EQ(connection->reads, reads); // not even read again
		EXPECT_EQ(handler.received.size(), 1u);
		EXPECT_TRUE(log.Lines().empty());
	}
}

TEST(MessageExtractor, InvalidUnreliableStreamAlsoInvalidates)
{
	const auto connection = std::make_shared<ScriptedConnection>();
	// The first twelve bytes form one PlayerMove, which the server handler takes. The thirteenth,
	// a 0, is then read as the next id and is invalid.
	connection->unreliable_chunks.push_back({uint8_t(MessageId::PlayerMove), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
	MessageExtractor extractor(connection);
	ServerHandler handler;
	extractor.ProcessMessages(handler);
	EXPECT_EQ(handler.received.size(), 1u);
	EXPECT_FALSE(extractor.IsValid());
}

TEST(MessageExtractor, DummySkippedSilentlyUnknownLoggedAndSkipped)
{
	const Bytes move = SampleClientMessages()[0];
	const Bytes spawn = BytesOf(Messages::PlayerSpawn{});
	const Bytes dummy = BytesOf(Messages::Dummy{});
	// The two sides handle different messages. The client takes spawn and logs move, id 32, as
	// unknown. The server takes move and logs spawn, id 4, once per copy. Dummy is dropped on both
	// sides with no log line, and unknown ids leave the extractor valid.
	const Bytes stream = Concat({spawn, dummy, move, spawn});

	{
		LogCapture log;
		const auto connection = std::make_shared<ScriptedConnection>();
		connection->reliable_chunks.push_back(stream);
		MessageExtractor extractor(connection);
		ClientHandler client;
		extractor.ProcessMessages(client);
		EXPECT_EQ(client.received, (std::vector<Bytes>{spawn, spawn}));
		EXPECT_EQ(log.Lines(), std::vector<std::string>{"Unknown message for server: 32"});
	}
	{
		LogCapture log;
		const auto connection = std::make_shared<ScriptedConnection>();
		connection->unreliable_chunks.push_back(stream);
		MessageExtractor extractor(connection);
		ServerHandler server;
		extractor.ProcessMessages(server);
		EXPECT_EQ(server.received, (std::vector<Bytes>{move}));
		EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Unknown message for server: 4", "Unknown message for server: 4"}));
		EXPECT_TRUE(extractor.IsValid());
	}
}

TEST(MessageExtractor, OnlyDummiesChangeNothing)
{
	LogCapture log;
	const auto connection = std::make_shared<ScriptedConnection>();
	const Bytes dummy = BytesOf(Messages::Dummy{});
	// Four separate 8-byte Dummy chunks: skipping them must neither dispatch, log nor invalidate
	// anything.
	connection->unreliable_chunks = {dummy, dummy, dummy, dummy};
	MessageExtractor extractor(connection);
	ServerHandler handler;
	extractor.ProcessMessages(handler);
	EXPECT_TRUE(handler.received.empty());
	EXPECT_TRUE(log.Lines().empty());
	EXPECT_TRUE(extractor.IsValid());
}

// Random streams, random chunks, several calls: the extractor must give the same
// messages as a plain walk over the whole stream, up to the first bad id.
TEST(MessageExtractor, RandomisedStreamsMatchAPlainWalk)
{
	// The fixed seed gives the same streams on every run, so the iteration named in a failure can
	// be replayed.
	std::mt19937 random(20261214);
	const std::vector<Bytes> samples = SampleMessages();
	for (int iteration = 0; iteration < 300; ++iteration)
	{
		Bytes stream;
		const int count = int(random() % 200);
		for (int i = 0; i < count; ++i)
		{
			// About 1 pick in 100 is a single random byte and 4 in 100 are a Dummy written by hand
			// as its id plus seven zeros; the rest are whole sample messages.
			const uint32_t pick = random() % 100;
			if (pick == 0)
				stream.push_back(uint8_t(random())); // garbage byte: often an invalid id
			else if (pick < 5)
				stream.push_back(uint8_t(MessageId::Dummy)), stream.insert(stream.end(), 7, 0);
			else
			{
				const Bytes& sample = samples[random() % samples.size()];
				stream.insert(stream.end(), sample.begin(), sample.end());
			}
		}

		std::vector<Bytes> expected;
		bool expect_valid = true;
		// Reference walk over the whole stream. An invalid id ends it and marks the stream
		// invalid. A truncated tail simply ends it. Dummy and PlayerMove are left out because
		// ClientHandler receives neither. A garbage byte that happens to be a valid id misleads
		// both walks in the same way, so they still agree.
		for (size_t offset = 0; offset < stream.size();)
		{
			const uint8_t id = stream[offset];
			if (!IsValidMessageId(id))
			{
				expect_valid = false;
				break;
			}
			const size_t end = offset + c_message_sizes[id];
			if (end > stream.size())
				break;
			if (id != uint8_t(MessageId::Dummy) && id != uint8_t(MessageId::PlayerMove))
				expected.emplace_back(stream.begin() + offset, stream.begin() + end);
			offset = end;
		}

		// The whole stream goes over one channel, chosen at random, in pieces of 1 to 1200 bytes;
		// sizes are drawn until they cover the stream, and Split caps the last piece.
		const bool unreliable = random() % 2 != 0;
		std::vector<size_t> sizes;
		for (size_t total = 0; total < stream.size();)
		{
			sizes.push_back(1 + random() % 1200);
			total += sizes.back();
		}
		std::deque<Bytes> chunks = Split(stream, sizes);

		LogCapture log;
		const auto connection = std::make_shared<ScriptedConnection>();
		MessageExtractor extractor(connection);
		ClientHandler handler;
		while (!chunks.empty())
		{
			// Each call sees one to four new chunks, so messages straddle both chunk boundaries
			// and call boundaries.
			const size_t take = 1 + random() % 4;
			for (size_t i = 0; i < take && !chunks.empty(); ++i)
			{
				(unreliable ? connection->unreliable_chunks : connection->reliable_chunks).push_back(chunks.front());
				chunks.pop_front();
			}
			extractor.ProcessMessages(handler);
		}
		ASSERT_EQ(handler.received, expected) << "iteration " << iteration;
		ASSERT_EQ(extractor.IsValid(), expect_valid) << "iteration " << iteration;
	}
}

} // namespace Varkhold
