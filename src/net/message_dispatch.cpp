/*
 * Logs the id number of a message the handler cannot process.
 */
#include "net/message_dispatch.h"

namespace Varkhold
{

void LogUnknownMessage(const uint8_t id)
{
	Log::Info("Unknown message for server: ", unsigned(id));
}

} // namespace Varkhold
