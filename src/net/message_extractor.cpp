#include "net/message_extractor.h"

#include <cstring>

namespace Varkhold
{

namespace
{

// A peer that sends without pause must not keep one call reading for ever;
// what is left waits for the next call.
constexpr unsigned c_max_reads_per_channel = 4096;

} // namespace

MessageExtractor::MessageExtractor(IConnectionPtr connection)
	: connection_(std::move(connection))
{
}

void MessageExtractor::ProcessMessagesImpl(void* context, DispatchFunction dispatch)
{
	stop_requested_ = false;
	if (invalid_)
		return;
	if (!ProcessChannel(reliable_, &IConnection::ReadRealiableData, context, dispatch))
		return;
	ProcessChannel(unreliable_, &IConnection::ReadUnrealiableData, context, dispatch);
}

bool MessageExtractor::ProcessChannel(Channel& channel, ReadFunction read, void* context, DispatchFunction dispatch)
{
	for (unsigned reads = 0; reads < c_max_reads_per_channel; ++reads)
	{
		const unsigned space = c_buffer_size - channel.fill;
		unsigned got = space == 0 ? 0 : ((*connection_).*read)(channel.buffer.data() + channel.fill, space);
		if (got == 0 && !channel.unparsed)
			return true;
		if (got > space) // a connection never gives more than asked; never trust it to
			got = space;
		channel.unparsed = false;

		const unsigned total = channel.fill + got;
		unsigned offset = 0;
		while (offset < total)
		{
			const uint8_t id = channel.buffer[offset];
			if (!IsValidMessageId(id))
			{
				invalid_ = true;
				return false;
			}
			const unsigned end = offset + c_message_sizes[id];
			if (end > total)
				break;
			if (id != uint8_t(MessageId::Dummy))
				dispatch(context, channel.buffer.data() + offset);
			if (stop_requested_)
				break; // the handler keeps this message for the next call
			offset = end;
		}

		std::memmove(channel.buffer.data(), channel.buffer.data() + offset, total - offset);
		channel.fill = total - offset;
		if (stop_requested_)
		{
			channel.unparsed = channel.fill != 0;
			return false;
		}
	}
	return true;
}

} // namespace Varkhold
