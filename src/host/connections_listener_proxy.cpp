/*
 * Forwards connection requests to the listeners it holds, asking them in the order they were added
 * and returning the first connection any produces, or null.
 */
#include "host/connections_listener_proxy.h"

namespace Varkhold
{

void Host::ConnectionsListenerProxy::AddListener(IConnectionsListenerPtr listener)
{
	listeners_.push_back(std::move(listener));
}

void Host::ConnectionsListenerProxy::ClearListeners()
{
	listeners_.clear();
}

IConnectionPtr Host::ConnectionsListenerProxy::GetNewConnection()
{
	for (const IConnectionsListenerPtr& listener : listeners_)
		if (IConnectionPtr connection = listener->GetNewConnection())
			return connection;
	return nullptr;
}

} // namespace Varkhold
