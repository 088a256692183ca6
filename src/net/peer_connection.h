#pragma once

#include "net/connection.h"
#include "net/message_extractor.h"
#include "net/message_sender.h"

namespace Varkhold
{

// One connection with its incoming and outgoing message buffers.
// Members are destroyed sender first, connection last.
struct PeerConnection
{
	explicit PeerConnection(IConnectionPtr in_connection)
		: connection(std::move(in_connection)), extractor(connection), sender(connection)
	{
	}

	IConnectionPtr connection;
	MessageExtractor extractor;
	MessageSender sender;
};

} // namespace Varkhold
