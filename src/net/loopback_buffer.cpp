/*
 * ByteQueue keeps written bytes in a vector and reads them from a moving position, dropping the
 * read prefix from time to time. LoopbackBuffer owns four such queues and two Connection ends
 * wired crosswise, so whatever one end sends, the other end reads. RequestConnect makes fresh ends
 * and moves the state to ConnectionRequested, and the server's first GetNewConnection moves it to
 * Connected. RequestDisconnect marks both ends disconnected, releases them, empties the queues and
 * returns to NoConnection.
 */
#include "net/loopback_buffer.h"

#include <algorithm>
#include <cstring>

namespace Varkhold
{

unsigned ByteQueue::Read(uint8_t* const out, const unsigned maximum)
{
	const size_t unread = data.size() - read_position;
	// With ten unread bytes and a maximum of 4, four bytes are copied and six are left; an empty
	// queue returns 0.
	const unsigned count = unsigned(std::min<size_t>(maximum, unread));
	if (count > 0)
		std::memcpy(out, data.data() + read_position, count);
	read_position += count;
	Compact();
	return count;
}

void ByteQueue::Append(const uint8_t* const bytes, const unsigned size)
{
	if (size > 0)
		data.insert(data.end(), bytes, bytes + size);
}

void ByteQueue::Clear()
{
	data.clear();
	read_position = 0;
}

void ByteQueue::Compact()
{
	const size_t size = data.size();
	const size_t unread = size - read_position;
	// A 64-byte queue is compacted with 3 bytes unread (48 < 64) but kept with 4 (64 is not below
	// 64), so queues under 64 bytes never move memory.
	if (size >= 64 && unread * 16 < size)
	{
		data.erase(data.begin(), data.begin() + read_position);
		read_position = 0;
	}
}

LoopbackBuffer::LoopbackBuffer() = default;

LoopbackBuffer::~LoopbackBuffer()
{
	RequestDisconnect();
}

void LoopbackBuffer::RequestConnect()
{
	// Ends of an earlier connection are cut off, together with what is left of
	// their streams, so that a new connection never starts in mid-message.
	if (client_end_ != nullptr || server_end_ != nullptr)
		RequestDisconnect();

	// The client end writes the client-to-server queues and reads the server-to-client ones, and
	// the server end is the mirror image.
	client_end_ = std::make_shared<Connection>(
		client_to_server_reliable_, client_to_server_unreliable_,
		server_to_client_reliable_, server_to_client_unreliable_);
	server_end_ = std::make_shared<Connection>(
		server_to_client_reliable_, server_to_client_unreliable_,
		client_to_server_reliable_, client_to_server_unreliable_);
	state_ = State::ConnectionRequested;
}

void LoopbackBuffer::RequestDisconnect()
{
	if (client_end_ != nullptr)
	{
		client_end_->Disconnect();
		client_end_.reset();
	}
	if (server_end_ != nullptr)
	{
		server_end_->Disconnect();
		server_end_.reset();
	}
	// The queues are cleared only after both ends are marked disconnected, so an old end never
	// writes into queues that the next connection reuses.
	client_to_server_reliable_.Clear();
	client_to_server_unreliable_.Clear();
	server_to_client_reliable_.Clear();
	server_to_client_unreliable_.Clear();
	state_ = State::NoConnection;
}

IConnectionPtr LoopbackBuffer::GetClientSideConnection() const
{
	return client_end_;
}

IConnectionPtr LoopbackBuffer::GetNewConnection()
{
	// A second call, or a call before any RequestConnect, returns null.
	if (state_ != State::ConnectionRequested)
		return nullptr;
	state_ = State::Connected;
	return server_end_;
}

LoopbackBuffer::Connection::Connection(
	ByteQueue& out_reliable, ByteQueue& out_unreliable, ByteQueue& in_reliable, ByteQueue& in_unreliable)
	: out_reliable_(&out_reliable), out_unreliable_(&out_unreliable)
	, in_reliable_(&in_reliable), in_unreliable_(&in_unreliable)
{
}

void LoopbackBuffer::Connection::SendReliablePacket(const uint8_t* const data, const unsigned size)
{
	if (!disconnected_)
		out_reliable_->Append(data, size);
}

void LoopbackBuffer::Connection::SendUnreliablePacket(const uint8_t* const data, const unsigned size)
{
	// Nothing is lost in memory and packet bounds are not kept: the extractor needs none.
	if (!disconnected_)
		out_unreliable_->Append(data, size);
}

unsigned LoopbackBuffer::Connection::ReadRealiableData(uint8_t* const out, const unsigned maximum)
{
	return disconnected_ ? 0 : in_reliable_->Read(out, maximum);
}

unsigned LoopbackBuffer::Connection::ReadUnrealiableData(uint8_t* const out, const unsigned maximum)
{
	return disconnected_ ? 0 : in_unreliable_->Read(out, maximum);
}

void LoopbackBuffer::Connection::Disconnect()
{
	disconnected_ = true;
}

bool LoopbackBuffer::Connection::IsDisconnected() const
{
	return disconnected_;
}

std::string LoopbackBuffer::Connection::TextAddress() const
{
	return "loopback";
}

} // namespace Varkhold
