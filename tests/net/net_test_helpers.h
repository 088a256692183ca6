#pragma once

#include "net/connection.h"
#include "net/message_dispatch.h"
#include "net/messages.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace Varkhold::NetTest
{

using Bytes = std::vector<uint8_t>;

template <typename Record>
Bytes BytesOf(const Record& record)
{
	Bytes bytes(sizeof(Record));
	std::memcpy(bytes.data(), &record, sizeof(Record));
	return bytes;
}

inline Bytes Concat(const std::vector<Bytes>& parts)
{
	Bytes all;
	for (const Bytes& part : parts)
		all.insert(all.end(), part.begin(), part.end());
	return all;
}

// A connection whose reads hand out prepared chunks one by one (never more
// than asked), so that tests choose where reads split the stream.
class ScriptedConnection final : public IConnection
{
public:
	std::deque<Bytes> reliable_chunks;
	std::deque<Bytes> unreliable_chunks;
	std::vector<Bytes> sent_reliable;
	std::vector<Bytes> sent_unreliable;
	unsigned reads = 0;
	bool disconnected = false;

	void SendReliablePacket(const uint8_t* data, unsigned size) override { sent_reliable.emplace_back(data, data + size); }
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override { sent_unreliable.emplace_back(data, data + size); }
	unsigned ReadRealiableData(uint8_t* out, unsigned maximum) override { return Take(reliable_chunks, out, maximum); }
	unsigned ReadUnrealiableData(uint8_t* out, unsigned maximum) override { return Take(unreliable_chunks, out, maximum); }
	void Disconnect() override { disconnected = true; }
	bool IsDisconnected() const override { return disconnected; }
	std::string TextAddress() const override { return "scripted"; }

private:
	unsigned Take(std::deque<Bytes>& chunks, uint8_t* out, unsigned maximum)
	{
		++reads;
		if (chunks.empty())
			return 0;
		Bytes& chunk = chunks.front();
		const unsigned count = std::min<unsigned>(maximum, unsigned(chunk.size()));
		if (count > 0)
			std::memcpy(out, chunk.data(), count);
		chunk.erase(chunk.begin(), chunk.begin() + count);
		if (chunk.empty())
			chunks.pop_front();
		return count;
	}
};

// Records the bytes of every message it has a function for; which ones is
// chosen by the mask (the server's or the client's set).
template <MessageIdMask c_mask>
struct RecordingHandler
{
	std::vector<Bytes> received;

#define VARKHOLD_TEST_RECORD(Name) \
	void Process##Name(const Messages::Name& message) requires(((c_mask >> unsigned(MessageId::Name)) & 1) != 0) \
	{ \
		received.push_back(BytesOf(message)); \
	}
	VARKHOLD_HANDLED_MESSAGES(VARKHOLD_TEST_RECORD)
#undef VARKHOLD_TEST_RECORD
};

using ClientHandler = RecordingHandler<c_client_message_ids>;
using ServerHandler = RecordingHandler<c_server_message_ids>;

// One message of every id from 2 to 32 with distinct field values.
std::vector<Bytes> SampleMessages();
// The samples one side sends: ids 2 to 31 from the server, 32 from the client.
std::vector<Bytes> SampleServerMessages();
std::vector<Bytes> SampleClientMessages();

// Keeps log lines for the test's lifetime.
class LogCapture
{
public:
	LogCapture();
	~LogCapture();
	const std::vector<std::string>& Lines() const { return lines_; }
	size_t Count(const std::string& text) const;
	bool HasLineStartingWith(const std::string& prefix) const;

private:
	std::vector<std::string> lines_;
};

} // namespace Varkhold::NetTest
