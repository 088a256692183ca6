#pragma once

#include <array>
#include <cstdint>

namespace Varkhold::Sound
{

class ISoundData;

// One mixing slot. The audio thread reads it and moves its position; the main
// thread changes it only while it holds the driver's lock.
struct Channel
{
	bool is_active = false;
	float volume[2]{}; // left, right; 1 is full volume
	uint32_t position = 0; // index of the next source sample
	bool looped = false;
	const ISoundData* src_sound_data = nullptr; // not owned
};

constexpr uint32_t c_max_channels = 32;
using Channels = std::array<Channel, c_max_channels>;

} // namespace Varkhold::Sound
