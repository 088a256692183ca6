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

private:
	using DispatchFunction = void (*)(void* context, const uint8_t* message);
	using ReadFunction = unsigned (IConnection::*)(uint8_t* out, unsigned maximum);

	struct Channel
	{
		std::array<uint8_t, c_buffer_size> buffer{};
		unsigned fill = 0; // bytes of an incomplete message kept from the last read
	};

	void ProcessMessagesImpl(void* context, DispatchFunction dispatch);
	// False once the stream turned out invalid.
	bool ProcessChannel(Channel& channel, ReadFunction read, void* context, DispatchFunction dispatch);

	IConnectionPtr connection_;
	bool invalid_ = false;
	Channel reliable_;
	Channel unreliable_;
};

} // namespace Varkhold
