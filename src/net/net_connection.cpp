/*
 * Carries one peer's traffic over a TCP stream and a UDP socket. Reliable data goes into a byte
 * queue that is flushed as far as the socket accepts. Every send and read call flushes this queue
 * first, so bytes held back by a full socket go out on later calls. Unreliable reads peek at each
 * datagram to learn its length and sender, drop strangers and malformed ones, and hand over only
 * whole datagrams that end on a message boundary. A hard socket error, a closed stream or an
 * overfull queue leads to Disconnect, after which sends and reads do nothing.
 */
#include "net/net_connection.h"

#include "common/log.h"
#include "net/messages.h"

#include <cerrno>

namespace Varkhold
{

namespace
{

// Compares only the IPv4 address and port, both in network order, and ignores the rest of
// sockaddr_in.
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
	return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

} // namespace

bool EndsOnMessageBoundary(const uint8_t* const data, const size_t size)
{
	// Walks message by message, stepping by each id's catalogue size. An offset that overshoots
	// size means the last message was cut, so the result is false; empty input gives true.
	size_t offset = 0;
	while (offset < size)
	{
		if (!IsValidMessageId(data[offset]))
			return true;
		offset += c_message_sizes[data[offset]];
	}
	return offset == size;
}

NetConnection::NetConnection(Socket tcp_socket, Socket udp_socket, const sockaddr_in& peer_udp_address)
	: tcp_socket_(std::move(tcp_socket)), udp_socket_(std::move(udp_socket)), peer_udp_address_(peer_udp_address)
{
}

NetConnection::~NetConnection()
{
	// Shuts the connection down through Disconnect before the socket members close their
	// descriptors.
	Disconnect();
}

void NetConnection::SendReliablePacket(const uint8_t* const data, const unsigned size)
{
	if (disconnected_ || size == 0)
		return;
	// The limit is checked before queueing. With 10 bytes short of 1 MiB waiting, a 20-byte packet
	// disconnects the peer instead of being queued.
	if (PendingReliableBytes() + size > c_max_pending_reliable_bytes)
	{
		Log::Info("SendReliablePacket", " error: ", "peer does not read, ", PendingReliableBytes(), " bytes waiting");
		Disconnect();
		return;
	}
	// Everything goes through the queue so that the stream keeps its order.
	pending_reliable_.insert(pending_reliable_.end(), data, data + size);
	SendPendingReliableData();
}

void NetConnection::SendPendingReliableData()
{
	// Loops until the queue is sent, the connection drops or the socket would block; EINTR retries
	// at once.
	while (!disconnected_ && pending_sent_ < pending_reliable_.size())
	{
		const ptrdiff_t sent =
			SendNow(tcp_socket_, pending_reliable_.data() + pending_sent_, pending_reliable_.size() - pending_sent_);
		if (sent < 0)
		{
			const int error = LastSocketError();
			if (error == EINTR)
				continue;
			if (!IsTransientSocketError(error))
				FailWithError("SendReliablePacket", error);
			// A would-block leaves the rest queued for the next call.
			break;
		}
		pending_sent_ += size_t(sent);
	}
	// A fully sent queue is reset. Otherwise, once at least 65536 bytes and at least half the
	// queue are sent, the sent prefix is erased: 70000 sent of 100000 leaves 30000 at the front.
	// The vector stops growing without bytes being moved on every call.
	if (pending_sent_ == pending_reliable_.size())
	{
		pending_reliable_.clear();
		pending_sent_ = 0;
	}
	else if (pending_sent_ >= 65536 && pending_sent_ * 2 >= pending_reliable_.size())
	{
		pending_reliable_.erase(pending_reliable_.begin(), pending_reliable_.begin() + ptrdiff_t(pending_sent_));
		pending_sent_ = 0;
	}
}

void NetConnection::SendUnreliablePacket(const uint8_t* const data, const unsigned size)
{
	if (disconnected_)
		return;
	SendPendingReliableData();
	// A failed or short datagram is only logged, never retried.
	const ptrdiff_t sent = SendDatagram(udp_socket_, data, size, peer_udp_address_);
	if (sent < 0)
		Log::Info("SendUnreliablePacket", " error: ", LastSocketError());
	else if (size_t(sent) != size)
		Log::Info("SendUnreliablePacket", " not all data transmited: ", sent, " from ", size);
}

unsigned NetConnection::ReadRealiableData(uint8_t* const out, const unsigned maximum)
{
	SendPendingReliableData();
	// IsSocketReady also reports a hangup or error, so the recv below sees it, and a read never
	// waits.
	if (disconnected_ || maximum == 0 || !IsSocketReady(tcp_socket_))
		return 0;
	const ptrdiff_t received = ReceiveNow(tcp_socket_, out, maximum);
	if (received < 0)
	{
		const int error = LastSocketError();
		if (!IsTransientSocketError(error))
			FailWithError("ReadRealiableData", error);
		return 0;
	}
	if (received == 0) // the peer closed the stream
	{
		Disconnect();
		return 0;
	}
	return unsigned(received);
}

unsigned NetConnection::ReadUnrealiableData(uint8_t* const out, const unsigned maximum)
{
	SendPendingReliableData();
	// skipped runs from 0 to the limit inclusive, so at most 33 datagrams are looked at per call,
	// and a flood cannot hold the caller.
	for (unsigned skipped = 0; skipped <= c_max_skipped_datagrams_per_read; ++skipped)
	{
		if (disconnected_ || !IsSocketReady(udp_socket_))
			return 0;

		// Look first: a good datagram that does not fit now stays queued, and
		// only whole datagrams are ever handed over.
		uint8_t scratch = 0;
		sockaddr_in from{};
		// With peek and MSG_TRUNC, length is the whole datagram's size, even though only one byte
		// is copied.
		const ptrdiff_t length = ReceiveDatagram(udp_socket_, &scratch, 1, from, true);
		if (length < 0)
		{
			const int error = LastSocketError();
			if (!IsTransientSocketError(error))
				FailWithError("ReadUnrealiableData", error);
			return 0;
		}

		const bool from_peer = SameAddress(from, peer_udp_address_);
		const bool size_ok = length > 0 && length <= ptrdiff_t(c_max_datagram_size);
		// A good datagram longer than maximum stays queued and 0 is returned; a later call with
		// more room gets it.
		if (from_peer && size_ok && length > ptrdiff_t(maximum))
			return 0;
		if (!from_peer || !size_ok)
		{
			// Reading one byte without peek removes the whole datagram. Empty datagrams from the
			// peer are dropped without a log line.
			ReceiveDatagram(udp_socket_, &scratch, 1, from, false);
			if (!from_peer)
				LogSkippedDatagram("stray datagram", from);
			else if (length > 0)
				LogSkippedDatagram("oversized datagram", from);
			continue;
		}

		// The real read is checked once more, and a length or sender mismatch discards what was
		// read. A datagram cut inside a message has already been taken off the queue when it is
		// skipped.
		const ptrdiff_t got = ReceiveDatagram(udp_socket_, out, size_t(length), from, false);
		if (got != length || !SameAddress(from, peer_udp_address_))
			continue;
		if (EndsOnMessageBoundary(out, size_t(got)))
			return unsigned(got);
		LogSkippedDatagram("datagram cut inside a message", from);
	}
	return 0;
}

void NetConnection::LogSkippedDatagram(const char* const what, const sockaddr_in& from)
{
	// At most one line a second: a flood must not flood the log as well.
	++skipped_since_log_;
	const Time now = Time::CurrentTime();
	// The first skip is always logged. Later ones are logged at most once a second, with the count
	// since the last line.
	if (skip_logged_ && now - last_skip_log_time_ < Time::FromSeconds(1))
		return;
	Log::Info("ReadUnrealiableData", " skipped ", what, " from ", AddressToString(ToNetAddress(from)),
		" (", skipped_since_log_, " skipped)");
	skip_logged_ = true;
	last_skip_log_time_ = now;
	skipped_since_log_ = 0;
}

void NetConnection::FailWithError(const char* const operation, const int error)
{
	Log::Info(operation, " error: ", error);
	Disconnect();
}

void NetConnection::Disconnect()
{
	// Repeated calls do nothing. The first call drops unsent reliable bytes and shuts both sockets
	// down; the descriptors stay open until the Socket members close them.
	if (disconnected_)
		return;
	disconnected_ = true;
	pending_reliable_.clear();
	pending_sent_ = 0;

	// ENOTCONN only says that there is nothing to shut down (always so for UDP).
	const int tcp_error = ShutdownBoth(tcp_socket_);
	if (tcp_error != 0 && tcp_error != ENOTCONN)
		Log::Info("Disconnect", " error, during closing tcp connection: ", tcp_error);
	const int udp_error = ShutdownBoth(udp_socket_);
	if (udp_error != 0 && udp_error != ENOTCONN)
		Log::Info("Disconnect", " error, during closing udp connection: ", udp_error);
}

bool NetConnection::IsDisconnected() const
{
	return disconnected_;
}

std::string NetConnection::TextAddress() const
{
	// This is the peer's UDP address, not its TCP one.
	return AddressToString(ToNetAddress(peer_udp_address_));
}

} // namespace Varkhold
