#pragma once

#include "net/connection.h"

#include <array>
#include <cstdint>

namespace Varkhold
{

// Puts outgoing messages on a connection: reliable ones at once, unreliable
// ones packed into packets of at most c_max_packet_size bytes.
class MessageSender
{
public:
	static constexpr unsigned c_max_packet_size = 500;

	explicit MessageSender(IConnectionPtr connection);

	void SendReliableMessage(const uint8_t* message, unsigned size);
	void SendUnreliableMessage(const uint8_t* message, unsigned size);

	// Any record of net/messages.h.
	template <typename Record>
	void SendReliableMessage(const Record& message)
	{
		SendReliableMessage(reinterpret_cast<const uint8_t*>(&message), unsigned(sizeof(Record)));
	}

	template <typename Record>
	void SendUnreliableMessage(const Record& message)
	{
		SendUnreliableMessage(reinterpret_cast<const uint8_t*>(&message), unsigned(sizeof(Record)));
	}

	// Sends what is buffered as one packet; nothing when the buffer is empty.
	void Flush();

private:
	IConnectionPtr connection_;
	std::array<uint8_t, c_max_packet_size> unreliable_buffer_{};
	unsigned used_ = 0;
};

} // namespace Varkhold
