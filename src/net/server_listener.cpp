/*
 * Accepts TCP clients and walks each through a two-step join. On accept, it binds a UDP socket on
 * the next port from a shared counter and sends the client six bytes: the protocol version, then
 * that port. The client waits in pending_clients_ until a datagram from its TCP peer's IP reaches
 * that UDP socket, and then both sockets go to a new NetConnection. GetNewConnection is meant to
 * be polled: each call first discards expired or closed clients, then accepts at most one new
 * client, then completes at most one pending one.
 */
#include "net/server_listener.h"

#include "common/log.h"
#include "net/net_connection.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>

namespace Varkhold
{

namespace
{

constexpr uint16_t NextPort(uint16_t port)
{
	return uint16_t(port + 1);
}

std::string PeerIpText(const ServerListener::PendingClient& pending)
{
	sockaddr_in peer{};
	peer.sin_addr.s_addr = pending.peer_ip;
	return IpToString(ToNetAddress(peer).ip);
}

} // namespace

// On any failure the constructor logs, closes the socket if it was made and leaves ok_ false, so
// every later GetNewConnection returns null.
ServerListener::ServerListener(const uint16_t tcp_port, const uint16_t first_udp_port)
	: tcp_port_(tcp_port), next_udp_port_(first_udp_port)
{
	listen_socket_ = MakeTcpSocket();
	if (!listen_socket_.IsValid())
	{
		Log::Info("Can not create tcp socket. Error code: ", LastSocketError());
		return;
	}
	SetReuseAddress(listen_socket_);
	if (!BindToAnyAddress(listen_socket_, tcp_port))
	{
		Log::Info("Can not bind listen socket. Error code: ", LastSocketError());
		listen_socket_.Close();
		return;
	}
	if (::listen(listen_socket_.Fd(), SOMAXCONN) != 0)
	{
		Log::Info("Can not start listen. Error code: ", LastSocketError());
		listen_socket_.Close();
		return;
	}
	ok_ = true;
}

ServerListener::~ServerListener() = default;

uint16_t ServerListener::GetTcpPort() const
{
	return listen_socket_.IsValid() ? LocalPort(listen_socket_) : tcp_port_;
}

IConnectionPtr ServerListener::GetNewConnection()
{
	if (!ok_)
		return nullptr;
	// Expired clients go first so that their slots count as free in the capacity check below,
	// instead of forcing a live client out.
	DropDeadPendingClients();

	if (IsSocketReady(listen_socket_))
	{
		sockaddr_in peer{};
		socklen_t length = sizeof(peer);
		Socket client(::accept4(listen_socket_.Fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
		if (!client.IsValid())
		{
			Log::Info("Can not accept client. Error code: ", LastSocketError());
			return nullptr;
		}
		// At the cap one pending client is removed before another is added, so the list never
		// grows past c_max_pending_clients.
		if (pending_clients_.size() >= c_max_pending_clients)
			DropOldestPendingClient();
		EstablishPendingClient(std::move(client), peer);
	}

	for (size_t i = 0; i < pending_clients_.size(); ++i)
	{
		IConnectionPtr connection = TryCompleteConnection(*pending_clients_[i]);
		if (connection != nullptr)
		{
			// The entry's sockets were moved into the connection, so only an empty shell is left
			// to remove.
			RemovePendingClient(i);
			return connection;
		}
	}
	return nullptr;
}

void ServerListener::EstablishPendingClient(Socket tcp_socket, const sockaddr_in& peer)
{
	// The port is told only once a socket is bound to it.
	Socket udp_socket = BindClientUdpSocket();
	if (!udp_socket.IsValid())
		return; // dropping the TCP socket closes the client's connection

	// Bytes 0 to 3 hold the version and bytes 4 and 5 the port, each copied from the integer's
	// in-memory form, so in this machine's byte order.
	const uint16_t udp_port = LocalPort(udp_socket);
	uint8_t handshake[6];
	const int32_t version = c_protocol_version;
	std::memcpy(handshake, &version, 4);
	std::memcpy(handshake + 4, &udp_port, 2);
	// A fresh socket's send buffer always takes six bytes; anything else is a broken peer.
	const ptrdiff_t sent = SendNow(tcp_socket, handshake, sizeof(handshake));
	if (sent != ptrdiff_t(sizeof(handshake)))
	{
		// On a short or failed send both sockets are destroyed at return; the logged code is 0
		// when some bytes went out but not all.
		Log::Info("EstablishingConnection", " can not send handshake. Error code: ", sent < 0 ? LastSocketError() : 0);
		return;
	}

	auto pending = std::make_unique<PendingClient>();
	pending->tcp_socket = std::move(tcp_socket);
	pending->udp_socket = std::move(udp_socket);
	pending->peer_ip = peer.sin_addr.s_addr;
	pending->accept_time = Time::CurrentTime();
	// next_arrival_ only grows, so each client gets a unique rank that stays valid after
	// RemovePendingClient reorders the vector.
	pending->arrival = next_arrival_++;
	pending_clients_.push_back(std::move(pending));
}

Socket ServerListener::BindClientUdpSocket()
{
	Socket udp_socket = MakeUdpSocket();
	if (!udp_socket.IsValid())
	{
		Log::Info("Can not create udp socket. Error code: ", LastSocketError());
		return {};
	}
	int error = 0;
	// Every attempt uses up one port and one try, a skipped 0 included; starting at 65534, the
	// tries are 65534, 65535, 0 (skipped), 1. The counter is shared, so the next client starts
	// after the last port tried.
	for (unsigned attempt = 0; attempt < c_udp_port_attempts; ++attempt)
	{
		const uint16_t port = next_udp_port_;
		next_udp_port_ = NextPort(next_udp_port_);
		if (port == 0) // would bind any port, not the one told
			continue;
		if (BindToAnyAddress(udp_socket, port))
			return udp_socket;
		error = LastSocketError();
		if (error != EADDRINUSE && error != EACCES)
			break;
	}
	Log::Info("EstablishingConnection", " can not bind udp socket. Error code: ", error);
	return {};
}

IConnectionPtr ServerListener::TryCompleteConnection(PendingClient& pending)
{
	if (!pending.udp_socket.IsValid() || !IsSocketReady(pending.udp_socket))
		return nullptr;

	uint8_t datagram[500];
	sockaddr_in from{};
	// With true the datagram is read but stays queued; only its sender is checked here.
	if (ReceiveDatagram(pending.udp_socket, datagram, sizeof(datagram), from, true) < 0)
	{
		const int error = LastSocketError();
		if (!IsTransientSocketError(error))
			Log::Info("TryCompleteConnection", " error: ", error);
		return nullptr;
	}
	if (from.sin_addr.s_addr != pending.peer_ip)
	{
		Log::Info("Unknown user ", IpToString(ToNetAddress(from).ip), " trying to connect. Discard him.");
		// A stranger's datagram is taken off the queue with false, so the socket stops reporting
		// ready for it and the real client's datagram can be read next.
		ReceiveDatagram(pending.udp_socket, datagram, sizeof(datagram), from, false);
		return nullptr;
	}
	// The datagram stays queued: the connection's extractor skips it.
	return std::make_shared<NetConnection>(std::move(pending.tcp_socket), std::move(pending.udp_socket), from);
}

void ServerListener::DropDeadPendingClients()
{
	const Time now = Time::CurrentTime();
	for (size_t i = 0; i < pending_clients_.size();)
	{
		const PendingClient& pending = *pending_clients_[i];
		const char* reason = nullptr;
		if (now - pending.accept_time >= c_pending_timeout)
			reason = " did not complete connection in time. Discard him.";
		else if (IsStreamClosed(pending.tcp_socket))
			reason = " closed connection before completing it. Discard him.";
		if (reason == nullptr)
		{
			++i;
			continue;
		}
		Log::Info("Client ", PeerIpText(pending), reason);
		// The former last client now sits at i, so i is not advanced.
		RemovePendingClient(i);
	}
}

void ServerListener::DropOldestPendingClient()
{
	// A client whose datagram already waits is about to complete: spare it if any other can go.
	size_t oldest = pending_clients_.size();
	// The first pass skips clients whose datagram already waits, and the second runs only if that
	// left nobody. With arrivals 4, 7 and 9 where 4 has answered, 7 goes; if all three have
	// answered, 4 goes.
	for (const bool spare_answered : {true, false})
	{
		for (size_t i = 0; i < pending_clients_.size(); ++i)
		{
			const PendingClient& pending = *pending_clients_[i];
			if (spare_answered && pending.udp_socket.IsValid() && IsSocketReady(pending.udp_socket))
				continue;
			if (oldest == pending_clients_.size() || pending.arrival < pending_clients_[oldest]->arrival)
				oldest = i;
		}
		if (oldest != pending_clients_.size())
			break;
	}
	if (oldest == pending_clients_.size())
		return;
	Log::Info("Too many clients trying to connect. Discard ", PeerIpText(*pending_clients_[oldest]), ".");
	RemovePendingClient(oldest);
}

void ServerListener::RemovePendingClient(const size_t index)
{
	// The last client takes the place of the removed one; closing the sockets ends its join.
	if (index + 1 != pending_clients_.size())
		pending_clients_[index] = std::move(pending_clients_.back());
	// Because removal reorders the vector, age is read from arrival, never from the index.
	pending_clients_.pop_back();
}

} // namespace Varkhold
