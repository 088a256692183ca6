#pragma once

#include "common/time.h"

#include <cstdint>

namespace Varkhold::Sound
{

// A change of background sound first fades the old one out, then switches,
// then fades the new one in; each fade takes half a second.
void ApplyFade(uint32_t wanted, uint32_t& current, float& volume, float dt);

// Seconds since last_update, which becomes now.
float TakeTimeDelta(Time& last_update);

} // namespace Varkhold::Sound
