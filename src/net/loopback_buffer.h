#pragma once

#include "net/connection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold
{

// One direction of one channel of the loopback: the unread bytes run from the
// read position to the end of the vector.
struct ByteQueue
{
	std::vector<uint8_t> data;
	uint32_t read_position = 0;

	unsigned Read(uint8_t* out, unsigned maximum);
	void Append(const uint8_t* bytes, unsigned size);
	void Clear();
	// Drops what was read once it makes up most of a queue of some size.
	void Compact();
};

// The in-process connection between a local client and the server: hands out
// the server end once per RequestConnect, the client end to whoever asks.
class LoopbackBuffer final : public IConnectionsListener
{
public:
	class Connection;
	using ConnectionPtr = std::shared_ptr<Connection>;

	enum class State : uint32_t
	{
		NoConnection = 0,
		ConnectionRequested = 1,
		Connected = 2,
	};

	LoopbackBuffer();
	~LoopbackBuffer() override;
	LoopbackBuffer(const LoopbackBuffer&) = delete;
	LoopbackBuffer& operator=(const LoopbackBuffer&) = delete;

	void RequestConnect();
	void RequestDisconnect();
	IConnectionPtr GetClientSideConnection() const;
	IConnectionPtr GetNewConnection() override;

	State GetState() const { return state_; }

private:
	State state_ = State::NoConnection;
	ConnectionPtr client_end_;
	ConnectionPtr server_end_;
	ByteQueue client_to_server_reliable_;
	ByteQueue client_to_server_unreliable_;
	ByteQueue server_to_client_reliable_;
	ByteQueue server_to_client_unreliable_;
};

// One end. It holds plain pointers into its LoopbackBuffer and touches them only
// while connected; the buffer disconnects both ends before it goes away.
class LoopbackBuffer::Connection final : public IConnection
{
public:
	Connection(ByteQueue& out_reliable, ByteQueue& out_unreliable, ByteQueue& in_reliable, ByteQueue& in_unreliable);

	void SendReliablePacket(const uint8_t* data, unsigned size) override;
	void SendUnreliablePacket(const uint8_t* data, unsigned size) override;
	unsigned ReadRealiableData(uint8_t* out, unsigned maximum) override;
	unsigned ReadUnrealiableData(uint8_t* out, unsigned maximum) override;
	void Disconnect() override;
	bool IsDisconnected() const override;
	std::string TextAddress() const override;

private:
	ByteQueue* out_reliable_;
	ByteQueue* out_unreliable_;
	ByteQueue* in_reliable_;
	ByteQueue* in_unreliable_;
	bool disconnected_ = false;
};

} // namespace Varkhold
