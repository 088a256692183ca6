/*
 * Sets up the client's side of a network game and hands out the server's listener. ConnectToServer
 * binds a TCP and a UDP socket and connects the TCP one without waiting past a single deadline. It
 * then reads a 4-byte protocol version and a 2-byte UDP port from the stream, sends datagrams to
 * that port and wraps both sockets in a NetConnection. The helpers in the unnamed namespace split
 * every wait into slices of at most 50 ms, so the deadline is checked between slices. Each failure
 * is logged and gives an empty pointer, and the sockets are closed by their owning Socket objects.
 */
#include "net/net.h"

#include "common/log.h"
#include "net/messages.h"
#include "net/net_connection.h"
#include "net/posix_socket.h"
#include "net/server_listener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Varkhold
{

namespace
{

// Longest single wait on a socket, so that the deadline is checked often
// (it is read from the program's clock, which tests may drive).
constexpr int c_wait_slice_ms = 50;

// Gives the next wait in milliseconds. It is -1 once the deadline has passed; otherwise the rest,
// divided by 10 from the clock's internal representation, is clamped to 1..50. A tiny remainder
// still waits 1 ms, and a long one waits at most 50.
int WaitSliceUntil(const Time deadline)
{
	const Time left = deadline - Time::CurrentTime();
	if (left <= Time())
		return -1;
	const int64_t ms = left.ToInternalRepresentation() / 10;
	return int(std::clamp<int64_t>(ms, 1, c_wait_slice_ms));
}

// Starts a non-blocking connect and polls for writability in slices until the connect finishes or
// the deadline passes, which sets error to ETIMEDOUT. After a slice that times out, error stays
// EINPROGRESS and the loop goes on. On Ready, SO_ERROR gives 0 or the connect's failure. The
// result is false, with error set, on any failure.
bool ConnectBounded(const Socket& socket, const sockaddr_in& to, const Time deadline, int& error)
{
	if (!SetNonBlocking(socket, true))
	{
		error = LastSocketError();
		return false;
	}
	error = StartConnect(socket, to);
	while (error == EINPROGRESS || error == EINTR)
	{
		const int slice = WaitSliceUntil(deadline);
		if (slice < 0)
		{
			error = ETIMEDOUT;
			return false;
		}
		const WaitResult result = WaitForSocket(socket, true, slice);
		if (result == WaitResult::Failed)
			error = LastSocketError();
		else if (result == WaitResult::Ready)
			error = PendingSocketError(socket);
	}
	if (error != 0)
		return false;
	// Sockets stay blocking; reads and sends pass their own flags.
	SetNonBlocking(socket, false);
	return true;
}

enum class ReceiveResult
{
	Done,
	Closed,
	TimedOut,
	Failed,
};

// Exactly size bytes, however the stream cuts them, before the deadline.
ReceiveResult ReceiveExactly(const Socket& socket, uint8_t* out, const size_t size, const Time deadline, int& error)
{
	// got counts the bytes already stored. Each pass waits one slice for readability and takes
	// what is there, so a reply split over several segments still fills up.
	size_t got = 0;
	while (got < size)
	{
		const int slice = WaitSliceUntil(deadline);
		if (slice < 0)
			return ReceiveResult::TimedOut;
		const WaitResult wait = WaitForSocket(socket, false, slice);
		if (wait == WaitResult::Failed)
		{
			error = LastSocketError();
			return ReceiveResult::Failed;
		}
		// A slice without data only loops back to check the deadline.
		if (wait == WaitResult::TimedOut)
			continue;
		const ptrdiff_t received = ReceiveNow(socket, out + got, size - got);
		if (received == 0)
			return ReceiveResult::Closed;
		if (received < 0)
		{
			error = LastSocketError();
			// A would-block or EINTR after readiness just retries; any other error ends the read.
			if (IsTransientSocketError(error))
				continue;
			return ReceiveResult::Failed;
		}
		got += size_t(received);
	}
	return ReceiveResult::Done;
}

bool ReceiveHandshakeBytes(const Socket& socket, uint8_t* out, const size_t size, const Time deadline)
{
	int error = 0;
	switch (ReceiveExactly(socket, out, size, deadline, error))
	{
	case ReceiveResult::Done:
		return true;
	case ReceiveResult::Closed:
		Log::Info("ConnectToServer", " server closed connection during handshake.");
		return false;
	case ReceiveResult::TimedOut:
		Log::Info("ConnectToServer", " server does not answer, handshake timed out.");
		return false;
	case ReceiveResult::Failed:
		// Failed falls out of the switch to the log line below, which carries the error code.
		break;
	}
	Log::Info("ConnectToServer", " can not receive handshake. Error code: ", error);
	return false;
}

// Gives an empty Socket on failure; the half-made socket is closed by its destructor on return.
Socket MakeBoundSocket(const bool tcp, const uint16_t port)
{
	Socket socket = tcp ? MakeTcpSocket() : MakeUdpSocket();
	if (!socket.IsValid())
	{
		Log::Info("ConnectToServer", tcp ? " can not create tcp socket. Error code: " : " can not create udp socket. Error code: ",
			LastSocketError());
		return {};
	}
	// The client's TCP port is fixed: a quick reconnect must not fail on TIME_WAIT.
	// Not for UDP, where it would let a second program share the port.
	if (tcp)
		SetReuseAddress(socket);
	if (!BindToAnyAddress(socket, port))
	{
		Log::Info("ConnectToServer", tcp ? " can not bind tcp socket. Error code: " : " can not bind udp socket. Error code: ",
			LastSocketError());
		return {};
	}
	return socket;
}

} // namespace

Net::Net()
{
	// The system's sockets need no start-up here; the line marks the start of networking in the log.
	started_ = true;
	Log::Info("WinSock2 started");
}

Net::~Net() = default;

IConnectionsListenerPtr Net::CreateServerListener(const uint16_t tcp_port, const uint16_t first_udp_port)
{
	auto listener = std::make_shared<ServerListener>(tcp_port, first_udp_port);
	// A listener that failed to open is dropped here, and the caller gets nullptr.
	if (!listener->IsOk())
		return nullptr;
	return listener;
}

IConnectionPtr Net::ConnectToServer(const NetAddress& server, const uint16_t local_udp_port, const uint16_t local_tcp_port)
{
	// One deadline covers the connect and both handshake reads, so together they take at most
	// c_connect_timeout.
	const Time deadline = Time::CurrentTime() + c_connect_timeout;

	Socket tcp_socket = MakeBoundSocket(true, local_tcp_port);
	if (!tcp_socket.IsValid())
		return nullptr;
	// If this fails, tcp_socket's destructor closes the TCP socket on return.
	Socket udp_socket = MakeBoundSocket(false, local_udp_port);
	if (!udp_socket.IsValid())
		return nullptr;

	int error = 0;
	if (!ConnectBounded(tcp_socket, MakeSocketAddress(server), deadline, error))
	{
		Log::Info("ConnectToServer", " can not connect to server. Error code: ", error);
		return nullptr;
	}

	uint8_t version_bytes[4];
	if (!ReceiveHandshakeBytes(tcp_socket, version_bytes, sizeof(version_bytes), deadline))
		return nullptr;
	int32_t version = 0;
	// The four bytes are copied as they came, in this machine's byte order, and compared with the
	// listener's constant.
	std::memcpy(&version, version_bytes, sizeof(version));
	if (version != ServerListener::c_protocol_version)
	{
		Log::Info("ConnectToServer", "Can not connect to server - protocol version mismatch.");
		return nullptr;
	}

	uint8_t port_bytes[2];
	if (!ReceiveHandshakeBytes(tcp_socket, port_bytes, sizeof(port_bytes), deadline))
		return nullptr;
	uint16_t udp_port = 0;
	std::memcpy(&udp_port, port_bytes, sizeof(udp_port));
	// A port of 0 cannot be a destination, so it ends the connect.
	if (udp_port == 0)
	{
		Log::Info("ConnectToServer", " server gave no udp port.");
		return nullptr;
	}

	// The datagrams go to the server's IP at the port just received, not at the TCP port.
	const sockaddr_in peer = MakeSocketAddress(NetAddress{server.ip, udp_port});
	const Messages::Dummy dummy;
	// UDP datagrams may be lost, so the same one is sent four times. A failed or short send of any
	// copy aborts the connect.
	for (int i = 0; i < 4; ++i)
	{
		if (SendDatagram(udp_socket, &dummy, sizeof(dummy), peer) != ptrdiff_t(sizeof(dummy)))
		{
			Log::Info("ConnectToServer", " can not send udp datagram. Error code: ", LastSocketError());
			return nullptr;
		}
	}
	// The connection takes both sockets; peer is the only address its UDP reads accept.
	return std::make_shared<NetConnection>(std::move(tcp_socket), std::move(udp_socket), peer);
}

} // namespace Varkhold
