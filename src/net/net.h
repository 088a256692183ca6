#pragma once

#include "common/time.h"
#include "net/connection.h"
#include "net/net_address.h"

#include <cstdint>

namespace Varkhold
{

// The socket library for the program's lifetime, and the way into a network game.
class Net
{
public:
	// The client gives up on a server that does not complete the handshake in this time.
	static constexpr Time c_connect_timeout = Time::FromSeconds(10);

	Net();
	~Net();
	Net(const Net&) = delete;
	Net& operator=(const Net&) = delete;

	// Empty when the listener could not be opened.
	IConnectionsListenerPtr CreateServerListener(uint16_t tcp_port, uint16_t first_udp_port);

	// The client's side of the handshake; empty on failure (logged, sockets closed).
	// Local ports of 0 let the system choose.
	IConnectionPtr ConnectToServer(const NetAddress& server, uint16_t local_udp_port, uint16_t local_tcp_port);

private:
	bool started_ = false;
};

} // namespace Varkhold
