#pragma once

#include "net/connection.h"
#include "net/message_dispatch.h"

#include <array>
#include <cstdint>

namespace Varkhold
{

// Reads both channels of a connection, cuts the bytes into whole messages by
// the size table and hands each to a handler: the reliable channel first, then
// the unreliable one. A message cut across two reads is completed by the next.
// An id outside the catalogue makes the extractor invalid for good.
class MessageExtractor
{
public:
	static constexpr unsigned c_buffer_size = 1000;

	explicit MessageExtractor(IConnectionPtr connection);

	// Handler: see net/message_dispatch.h (server and client each supply their own).
	template <typename Handler>
	void ProcessMessages(Handler& handler)
	{
		ProcessMessagesImpl(&handler, [](void* context, const uint8_t* message) {
			DispatchMessage(*static_cast<Handler*>(context), message);
		});
	}

	bool IsValid() const { return !invalid_; }

	// Called by a handler from within ProcessMessages, for a message it did
	// not act on: the call ends, and that message comes first at the next
	// call, the following ones after it in order.
	void StopAndKeepCurrentMessage() { stop_requested_ = true; }

private:
	using DispatchFunction = void (*)(void* context, const uint8_t* message);
	using ReadFunction = unsigned (IConnection::*)(uint8_t* out, unsigned maximum);

	struct Channel
	{
		std::array<uint8_t, c_buffer_size> buffer{};
		unsigned fill = 0; // bytes kept from the last read: an incomplete message, or more after a stop
		bool unparsed = false; // whole messages may be among them (a stop came first)
	};

	void ProcessMessagesImpl(void* context, DispatchFunction dispatch);
	// False once the stream turned out invalid or a handler asked to stop.
	bool ProcessChannel(Channel& channel, ReadFunction read, void* context, DispatchFunction dispatch);

	IConnectionPtr connection_;
	bool invalid_ = false;
	bool stop_requested_ = false;
	Channel reliable_;
	Channel unreliable_;
};

} // namespace Varkhold
