#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Varkhold
{

// One peer: a reliable, ordered byte stream plus unreliable packets.
class IConnection
{
public:
	virtual ~IConnection() = default;

	virtual void SendReliablePacket(const uint8_t* data, unsigned size) = 0;
	virtual void SendUnreliablePacket(const uint8_t* data, unsigned size) = 0;

	// Up to maximum bytes; 0 when nothing is waiting or the connection is disconnected.
	virtual unsigned ReadRealiableData(uint8_t* out, unsigned maximum) = 0;
	virtual unsigned ReadUnrealiableData(uint8_t* out, unsigned maximum) = 0;

	// Later calls do nothing.
	virtual void Disconnect() = 0;
	virtual bool IsDisconnected() const = 0;

	// Names the peer in log lines.
	virtual std::string TextAddress() const = 0;
};

using IConnectionPtr = std::shared_ptr<IConnection>;

class IConnectionsListener
{
public:
	virtual ~IConnectionsListener() = default;

	// At most one new connection per call; empty when none is waiting.
	virtual IConnectionPtr GetNewConnection() = 0;
};

using IConnectionsListenerPtr = std::shared_ptr<IConnectionsListener>;

} // namespace Varkhold
