#pragma once

#include "net/net_address.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

namespace Varkhold
{

// The thin layer over the system's sockets that the connections are built on.
// Sockets stay blocking; every read and send passes MSG_DONTWAIT, and every
// send MSG_NOSIGNAL (a peer that went away must not raise SIGPIPE).

// Owns a socket descriptor and closes it.
class Socket
{
public:
	Socket() = default;
	explicit Socket(int fd) : fd_(fd) {}
	~Socket() { Close(); }
	Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
	Socket& operator=(Socket&& other) noexcept;
	Socket(const Socket&) = delete;
	Socket& operator=(const Socket&) = delete;

	int Fd() const { return fd_; }
	bool IsValid() const { return fd_ >= 0; }
	void Close();

private:
	int fd_ = -1;
};

// The error code of the last failed call.
int LastSocketError();

Socket MakeTcpSocket();
Socket MakeUdpSocket();

// SO_REUSEADDR: lets a listening socket or a fixed client port be bound again
// while an old connection on it is still in TIME_WAIT.
bool SetReuseAddress(const Socket& socket);
bool BindToAnyAddress(const Socket& socket, uint16_t port);
// The port the socket is bound to (0 on failure).
uint16_t LocalPort(const Socket& socket);

sockaddr_in MakeSocketAddress(const NetAddress& address);
NetAddress ToNetAddress(const sockaddr_in& address);

bool SetNonBlocking(const Socket& socket, bool non_blocking);
// Starts a connect: 0 when connected at once, else the error code (EINPROGRESS
// on a non-blocking socket while the connect goes on).
int StartConnect(const Socket& socket, const sockaddr_in& to);
// The error of a finished non-blocking connect (0: connected).
int PendingSocketError(const Socket& socket);

// Readable (or at end or in error, so that the next read reports it), without waiting.
bool IsSocketReady(const Socket& socket);

// Whether the peer of a connected TCP socket has closed it or the connection
// failed, without waiting and without taking bytes from the stream.
bool IsStreamClosed(const Socket& socket);

enum class WaitResult
{
	Ready,
	TimedOut,
	Failed,
};
// Waits at most timeout_ms for the socket to become readable (or writable).
WaitResult WaitForSocket(const Socket& socket, bool for_writing, int timeout_ms);

// shutdown in both directions: 0 or the error code.
int ShutdownBoth(const Socket& socket);

// Whether the error only means "try again later".
bool IsTransientSocketError(int error);

// recv/send/recvfrom/sendto with the flags above; results as the system gives them.
ptrdiff_t ReceiveNow(const Socket& socket, void* out, size_t size);
ptrdiff_t SendNow(const Socket& socket, const void* data, size_t size);
ptrdiff_t SendDatagram(const Socket& socket, const void* data, size_t size, const sockaddr_in& to);
// With peek the datagram stays queued. The result is the datagram's whole
// length, also when it was longer than size (the rest is cut off).
ptrdiff_t ReceiveDatagram(const Socket& socket, void* out, size_t size, sockaddr_in& from, bool peek);

} // namespace Varkhold
