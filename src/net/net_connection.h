#pragma once

#include "common/time.h"
#include "net/connection.h"
#include "net/posix_socket.h"

#include <vector>

namespace Varkhold
{

// A connection over a TCP stream (reliable) and a UDP socket (unreliable
// packets to and from one peer address). Owns both sockets.
class NetConnection final : public IConnection
{
public:
	// A peer that does not read its stream may keep at most this much of it
	// waiting here; beyond that it is disconnected.
	static constexpr size_t c_max_pending_reliable_bytes = 1024 * 1024;
	// Datagrams are whole unreliable packets, never longer.
	static constexpr unsigned c_max_datagram_size = 500;
	// Datagrams skipped (strangers, broken ones) at most per read call.
	static constexpr unsigned c_max_skipped_datagrams_per_read = 32;

	NetConnection(Socket tcp_socket, Socket udp_socket, const sockaddr_in& peer_udp_address);
	~NetConnection() override;

	void SendReliablePacket(const uint8_t* data, unsigned size) override;
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override;
	unsigned ReadRealiableData(uint8_t* out, unsigned maximum) override;
	unsigned ReadUnrealiableData(uint8_t* out, unsigned maximum) override;
	void Disconnect() override;
	bool IsDisconnected() const override;
	std::string TextAddress() const override;

	size_t PendingReliableBytes() const { return pending_reliable_.size() - pending_sent_; }

private:
	// Sends what the stream holds back, as far as the socket takes it now.
	void SendPendingReliableData();
	void FailWithError(const char* operation, int error);
	void LogSkippedDatagram(const char* what, const sockaddr_in& from);

	Socket tcp_socket_;
	Socket udp_socket_;
	sockaddr_in peer_udp_address_;
	bool disconnected_ = false;

	std::vector<uint8_t> pending_reliable_;
	size_t pending_sent_ = 0;

	Time last_skip_log_time_;
	bool skip_logged_ = false;
	unsigned skipped_since_log_ = 0;
};

// Whether the bytes are whole messages, back to back. An id outside the
// catalogue also counts: the extractor then sees the broken stream itself.
bool EndsOnMessageBoundary(const uint8_t* data, size_t size);

} // namespace Varkhold
