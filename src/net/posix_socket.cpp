/*
 * Wraps the system's socket calls for IPv4. It holds an owning Socket handle, creation and
 * binding, conversion between the host-order NetAddress and the network-order sockaddr_in, and
 * send, receive and poll helpers that never wait. Failures come back as -1, false, a WaitResult or
 * an errno value. Callers read LastSocketError right after the failing call, before another call
 * can change errno.
 */
#include "net/posix_socket.h"

#include "common/log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Varkhold
{

Socket& Socket::operator=(Socket&& other) noexcept
{
	// A self-move does nothing. Otherwise the own descriptor is closed first so it is not leaked,
	// and other is left empty.
	if (this != &other)
	{
		Close();
		fd_ = other.fd_;
		other.fd_ = -1;
	}
	return *this;
}

void Socket::Close()
{
	// Calling it again does nothing, since fd_ is -1 afterwards.
	if (fd_ >= 0)
		::close(fd_);
	fd_ = -1;
}

int LastSocketError()
{
	return errno;
}

Socket MakeTcpSocket()
{
	// SOCK_CLOEXEC keeps the descriptor from passing into programs started with exec.
	return Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
}

Socket MakeUdpSocket()
{
	return Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
}

bool SetReuseAddress(const Socket& socket)
{
	const int on = 1;
	return ::setsockopt(socket.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0;
}

bool BindToAnyAddress(const Socket& socket, const uint16_t port)
{
	// Port 0 lets the system pick one, which LocalPort then reports.
	const sockaddr_in address = MakeSocketAddress(NetAddress{INADDR_ANY, port});
	return ::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

uint16_t LocalPort(const Socket& socket)
{
	sockaddr_in address{};
	socklen_t length = sizeof(address);
	if (::getsockname(socket.Fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
		return 0;
	return ntohs(address.sin_port);
}

sockaddr_in MakeSocketAddress(const NetAddress& address)
{
	sockaddr_in result{};
	result.sin_family = AF_INET;
	// Converts host to network byte order: ip 0x7F000001 and port 8080 become the bytes 127,0,0,1
	// and 0x1F,0x90.
	result.sin_addr.s_addr = htonl(address.ip);
	result.sin_port = htons(address.port);
	return result;
}

NetAddress ToNetAddress(const sockaddr_in& address)
{
	return NetAddress{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

bool SetNonBlocking(const Socket& socket, const bool non_blocking)
{
	// Only O_NONBLOCK changes; the other file status flags are kept.
	const int flags = ::fcntl(socket.Fd(), F_GETFL);
	if (flags < 0)
		return false;
	return ::fcntl(socket.Fd(), F_SETFL, non_blocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

int StartConnect(const Socket& socket, const sockaddr_in& to)
{
	if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0)
		return 0;
	return errno;
}

int PendingSocketError(const Socket& socket)
{
	int error = 0;
	socklen_t length = sizeof(error);
	// SO_ERROR returns and clears the socket's pending error, so it is read once per connect.
	if (::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
		return errno;
	return error;
}

bool IsSocketReady(const Socket& socket)
{
	// poll, not select: select writes out of bounds for descriptors from 1024 on.
	pollfd entry{socket.Fd(), POLLIN, 0};
	// A zero timeout only checks and never waits.
	const int result = ::poll(&entry, 1, 0);
	if (result < 0)
	{
		if (errno != EINTR)
			Log::Info("IsSocketReady", " -  ::select call error: ", LastSocketError());
		return false;
	}
	if (result == 0)
		return false;
	if ((entry.revents & POLLNVAL) != 0)
	{
		Log::Info("IsSocketReady", " -  ::select call error: ", EBADF);
		return false;
	}
	return (entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

bool IsStreamClosed(const Socket& socket)
{
	// POLLRDHUP also sees a close behind bytes still queued.
	pollfd entry{socket.Fd(), POLLIN | POLLRDHUP, 0};
	if (::poll(&entry, 1, 0) <= 0)
		return false;
	if ((entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0)
		return true;
	if ((entry.revents & POLLIN) == 0)
		return false;
	uint8_t byte = 0;
	// Readable with nothing to peek means the peer closed. MSG_PEEK leaves any byte in the stream.
	const ptrdiff_t received = ::recv(socket.Fd(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
	return received == 0 || (received < 0 && !IsTransientSocketError(errno));
}

WaitResult WaitForSocket(const Socket& socket, const bool for_writing, const int timeout_ms)
{
	pollfd entry{socket.Fd(), short(for_writing ? POLLOUT : POLLIN), 0};
	// A negative timeout becomes 0, since poll would wait forever on -1.
	const int result = ::poll(&entry, 1, timeout_ms < 0 ? 0 : timeout_ms);
	if (result < 0)
		return errno == EINTR ? WaitResult::TimedOut : WaitResult::Failed;
	if (result == 0)
		return WaitResult::TimedOut;
	if ((entry.revents & POLLNVAL) != 0)
	{
		errno = EBADF;
		return WaitResult::Failed;
	}
	return WaitResult::Ready;
}

int ShutdownBoth(const Socket& socket)
{
	return ::shutdown(socket.Fd(), SHUT_RDWR) == 0 ? 0 : errno;
}

bool IsTransientSocketError(const int error)
{
	// EAGAIN and EWOULDBLOCK may be the same value; both are tested for systems where they differ.
	return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

ptrdiff_t ReceiveNow(const Socket& socket, void* const out, const size_t size)
{
	return ::recv(socket.Fd(), out, size, MSG_DONTWAIT);
}

ptrdiff_t SendNow(const Socket& socket, const void* const data, const size_t size)
{
	return ::send(socket.Fd(), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
}

ptrdiff_t SendDatagram(const Socket& socket, const void* const data, const size_t size, const sockaddr_in& to)
{
	return ::sendto(socket.Fd(), data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}

ptrdiff_t ReceiveDatagram(const Socket& socket, void* const out, const size_t size, sockaddr_in& from, const bool peek)
{
	// from is zeroed first, so a failed call leaves no stale address.
	from = sockaddr_in{};
	socklen_t length = sizeof(from);
	// MSG_TRUNC makes recvfrom return the datagram's full length, which the one-byte peek in
	// ReadUnrealiableData relies on.
	const int flags = MSG_DONTWAIT | MSG_TRUNC | (peek ? MSG_PEEK : 0);
	return ::recvfrom(socket.Fd(), out, size, flags, reinterpret_cast<sockaddr*>(&from), &length);
}

} // namespace Varkhold
