#pragma once

#include "sound/channel.h"

#include <cstdint>
#include <span>

namespace Varkhold::Sound
{

// Mixes every active channel with data into out: out.size() / 2 stereo frames,
// left and right interleaved, at the output frequency. mix_buffer is scratch
// space of at least out.size() values. Channel positions move on; a channel
// that reaches its end stays active at that end (or wraps when looped).
void MixChannels(Channels& channels, uint32_t output_frequency, std::span<int32_t> mix_buffer, std::span<int16_t> out);

} // namespace Varkhold::Sound
