#pragma once

#include "common/time.h"
#include "net/connection.h"
#include "net/posix_socket.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold
{

// Accepts TCP clients, tells each the protocol version and a UDP port of its
// own, and hands out the connection once the client's first datagram came.
class ServerListener final : public IConnectionsListener
{
public:
	// Accepted clients that have not sent their datagram yet.
	struct PendingClient
	{
		Socket tcp_socket;
		Socket udp_socket; // bound to the port the client was told
		uint32_t peer_ip = 0; // of the TCP peer, network byte order
		Time accept_time;
		uint64_t arrival = 0; // order of acceptance: the smallest is the oldest
	};

	static constexpr int32_t c_protocol_version = 101;
	// A client that does not complete the handshake in this time is dropped.
	static constexpr Time c_pending_timeout = Time::FromSeconds(30);
	// A full list makes room by dropping its oldest client, so a flood of
	// half-open joins can delay but never lock out a client that answers promptly.
	static constexpr size_t c_max_pending_clients = 16;
	// Ports tried for a client's UDP socket before giving up on it.
	static constexpr unsigned c_udp_port_attempts = 64;

	ServerListener(uint16_t tcp_port, uint16_t first_udp_port);
	~ServerListener() override;

	bool IsOk() const { return ok_; }
	// The port actually listened on (useful when 0 was asked for).
	uint16_t GetTcpPort() const;
	size_t PendingClientsCount() const { return pending_clients_.size(); }

	IConnectionPtr GetNewConnection() override;
	IConnectionPtr TryCompleteConnection(PendingClient& pending);

private:
	void AcceptClient();
	void EstablishPendingClient(Socket tcp_socket, const sockaddr_in& peer);
	// A UDP socket bound to the next free port from next_udp_port_ on.
	Socket BindClientUdpSocket();
	// Drops clients that ran out of time or whose TCP peer went away.
	void DropDeadPendingClients();
	void DropOldestPendingClient();
	void RemovePendingClient(size_t index);

	Socket listen_socket_;
	uint16_t tcp_port_;
	uint16_t next_udp_port_;
	bool ok_ = false;
	uint64_t next_arrival_ = 0;
	std::vector<std::unique_ptr<PendingClient>> pending_clients_;
};

} // namespace Varkhold
