/*
 * Socket helpers for the network tests. They find free ports, make bound, listening or connected
 * sockets, and wait for socket events against a five-second real-time limit. PumpUntil is the
 * shared wait loop; ReceiveSome and SeesEndOfStream are built on it.
 */
#include "socket_test_helpers.h"

#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace Varkhold::NetTest
{

namespace
{

using Clock = std::chrono::steady_clock;
constexpr auto c_patience = std::chrono::seconds(5);

} // namespace

uint16_t FindFreeUdpPorts(const unsigned count)
{
	// Up to 100 tries, each starting from a port the system hands out.
	for (int attempt = 0; attempt < 100; ++attempt)
	{
		const Socket probe = BoundUdpSocket(0);
		const uint16_t first = LocalPort(probe);
		// The run must fit under 65536. For example, a first port of 65535 with a count of 2
		// reaches 65537 and is rejected.
		bool all_free = first != 0 && first + count <= 65536u;
		// The probe sockets close at the end of each try, so the ports are only known to have been
		// free a moment ago.
		std::vector<Socket> others;
		for (unsigned i = 1; i < count && all_free; ++i)
		{
			others.push_back(MakeUdpSocket());
			all_free = BindToAnyAddress(others.back(), uint16_t(first + i));
		}
		if (all_free)
			return first;
	}
	return 0;
}

uint16_t FindFreeTcpPort()
{
	const Socket probe = MakeTcpSocket();
	// Binding to port 0 lets the system pick the port that is then read back.
	BindToAnyAddress(probe, 0);
	return LocalPort(probe);
}

Socket BoundUdpSocket(const uint32_t ip)
{
	Socket socket = MakeUdpSocket();
	const sockaddr_in address = MakeSocketAddress(NetAddress{ip, 0});
	::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
	return socket;
}

Socket ListeningTcpSocket()
{
	Socket socket = MakeTcpSocket();
	BindToAnyAddress(socket, 0);
	::listen(socket.Fd(), 16);
	return socket;
}

Socket ConnectedTcpSocket(const uint16_t port)
{
	Socket socket = MakeTcpSocket();
	const sockaddr_in address = MakeSocketAddress(NetAddress{c_localhost, port});
	if (StartConnect(socket, address) != 0)
		return {};
	return socket;
}

Socket AcceptWithin(const Socket& listener, const int timeout_ms)
{
	if (WaitForSocket(listener, false, timeout_ms) != WaitResult::Ready)
		return {};
	return Socket(::accept(listener.Fd(), nullptr, nullptr));
}

bool PumpUntil(const std::function<bool()>& step)
{
	const auto give_up = Clock::now() + c_patience;
	while (Clock::now() < give_up)
	{
		if (step())
			return true;
		::poll(nullptr, 0, 1);
	}
	return false;
}

std::vector<uint8_t> ReceiveSome(const Socket& socket, const size_t size)
{
	std::vector<uint8_t> result(size);
	size_t got = 0;
	PumpUntil([&] {
		const ptrdiff_t n = ReceiveNow(socket, result.data() + got, size - got);
		// End of stream stops the wait early; the result is cut down to the bytes received.
		if (n == 0)
			return true;
		if (n > 0)
			got += size_t(n);
		return got == size;
	});
	result.resize(got);
	return result;
}

bool SeesEndOfStream(const Socket& socket)
{
	return PumpUntil([&] {
		uint8_t byte = 0;
		const ptrdiff_t n = ReceiveNow(socket, &byte, 1);
		// Zero means the peer closed. A hard error such as a reset also counts as the end.
		return n == 0 || (n < 0 && !IsTransientSocketError(LastSocketError()));
	});
}

void SendDatagramTo(const Socket& socket, const std::vector<uint8_t>& data, const uint16_t port, const uint32_t ip)
{
	SendDatagram(socket, data.data(), data.size(), MakeSocketAddress(NetAddress{ip, port}));
}

} // namespace Varkhold::NetTest
