#include "net/server_listener.h"

#include "common/log.h"
#include "net/net_connection.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace Varkhold
{

namespace
{

constexpr uint16_t NextPort(uint16_t port)
{
	return uint16_t(port + 1);
}

} // namespace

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
	DropExpiredPendingClients();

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
		if (pending_clients_.size() >= c_max_pending_clients)
			Log::Info("Too many clients trying to connect. Discard ", IpToString(ToNetAddress(peer).ip), ".");
		else
			EstablishPendingClient(std::move(client), peer);
	}

	for (size_t i = 0; i < pending_clients_.size(); ++i)
	{
		IConnectionPtr connection = TryCompleteConnection(*pending_clients_[i]);
		if (connection != nullptr)
		{
			pending_clients_[i] = std::move(pending_clients_.back());
			pending_clients_.pop_back();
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

	const uint16_t udp_port = LocalPort(udp_socket);
	uint8_t handshake[6];
	const int32_t version = c_protocol_version;
	std::memcpy(handshake, &version, 4);
	std::memcpy(handshake + 4, &udp_port, 2);
	// A fresh socket's send buffer always takes six bytes; anything else is a broken peer.
	const ptrdiff_t sent = SendNow(tcp_socket, handshake, sizeof(handshake));
	if (sent != ptrdiff_t(sizeof(handshake)))
	{
		Log::Info("EstablishingConnection", " can not send handshake. Error code: ", sent < 0 ? LastSocketError() : 0);
		return;
	}

	auto pending = std::make_unique<PendingClient>();
	pending->tcp_socket = std::move(tcp_socket);
	pending->udp_socket = std::move(udp_socket);
	pending->peer_ip = peer.sin_addr.s_addr;
	pending->accept_time = Time::CurrentTime();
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
		ReceiveDatagram(pending.udp_socket, datagram, sizeof(datagram), from, false);
		return nullptr;
	}
	// The datagram stays queued: the connection's extractor skips it.
	return std::make_shared<NetConnection>(std::move(pending.tcp_socket), std::move(pending.udp_socket), from);
}

void ServerListener::DropExpiredPendingClients()
{
	const Time now = Time::CurrentTime();
	for (size_t i = 0; i < pending_clients_.size();)
	{
		if (now - pending_clients_[i]->accept_time < c_pending_timeout)
		{
			++i;
			continue;
		}
		sockaddr_in peer{};
		peer.sin_addr.s_addr = pending_clients_[i]->peer_ip;
		Log::Info("Client ", IpToString(ToNetAddress(peer).ip), " did not complete connection in time. Discard him.");
		pending_clients_[i] = std::move(pending_clients_.back());
		pending_clients_.pop_back();
	}
}

} // namespace Varkhold
