#pragma once

#include "net/posix_socket.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Varkhold::NetTest
{

constexpr uint32_t c_localhost = 0x7F000001;
constexpr uint32_t c_other_localhost = 0x7F000002;

// A port from which count consecutive UDP ports were free a moment ago.
uint16_t FindFreeUdpPorts(unsigned count);
uint16_t FindFreeTcpPort();

// Sockets bound to ip at a system-chosen port.
Socket BoundUdpSocket(uint32_t ip);
Socket ListeningTcpSocket();
// A blocking TCP connect to 127.0.0.1 at the port.
Socket ConnectedTcpSocket(uint16_t port);
Socket AcceptWithin(const Socket& listener, int timeout_ms);

// Calls step until it returns true; gives up after about five seconds of real
// time (the peer runs in the kernel or on another thread).
bool PumpUntil(const std::function<bool()>& step);

// Reads exactly size bytes within five seconds; fewer when the stream ends.
std::vector<uint8_t> ReceiveSome(const Socket& socket, size_t size);
// Whether the peer closed the stream (seen within five seconds).
bool SeesEndOfStream(const Socket& socket);

void SendDatagramTo(const Socket& socket, const std::vector<uint8_t>& data, uint16_t port, uint32_t ip = c_localhost);

} // namespace Varkhold::NetTest
