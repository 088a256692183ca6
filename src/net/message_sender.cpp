#include "net/message_sender.h"

#include <cstring>

namespace Varkhold
{

MessageSender::MessageSender(IConnectionPtr connection)
	: connection_(std::move(connection))
{
}

void MessageSender::SendReliableMessage(const uint8_t* message, unsigned size)
{
	connection_->SendReliablePacket(message, size);
}

void MessageSender::SendUnreliableMessage(const uint8_t* message, unsigned size)
{
	// Messages are at most 21 bytes; anything bigger than a packet is a caller's slip.
	if (size == 0 || size > c_max_packet_size)
		return;
	if (used_ + size > c_max_packet_size)
		Flush();
	std::memcpy(unreliable_buffer_.data() + used_, message, size);
	used_ += size;
}

void MessageSender::Flush()
{
	if (used_ == 0)
		return;
	connection_->SendUnreliablePacket(unreliable_buffer_.data(), used_);
	used_ = 0;
}

} // namespace Varkhold
