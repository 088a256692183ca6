#pragma once

#include "net/messages.h"

namespace Varkhold
{

// The last PlayerState message, kept whole.
using PlayerState = Messages::PlayerState;

} // namespace Varkhold
