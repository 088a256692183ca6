#pragma once

#include "host/host.h"
#include "net/connection.h"

#include <vector>

namespace Varkhold
{

// The local server's one listener: the host puts the loopback buffer, the
// network listener or both behind it, and takes them away on disconnect.
class Host::ConnectionsListenerProxy final : public IConnectionsListener
{
public:
	// Asked in the order added.
	void AddListener(IConnectionsListenerPtr listener);
	void ClearListeners();
	size_t ListenersCount() const { return listeners_.size(); }

	// The first new connection of any listener.
	IConnectionPtr GetNewConnection() override;

private:
	std::vector<IConnectionsListenerPtr> listeners_;
};

} // namespace Varkhold
