#pragma once

#include "sound/channel.h"

#include <cstdint>
#include <vector>

namespace Varkhold::Sound
{

// The audio output device: 22050 Hz, signed 16-bit stereo, mixed from the
// channel array on SDL's audio thread. Not having a device is fatal.
class Driver
{
public:
	Driver();
	~Driver();

	Driver(const Driver&) = delete;
	Driver& operator=(const Driver&) = delete;

	// The channels may be changed only between these two calls.
	void LockChannels();
	void UnlockChannels();
	Channels& GetChannels() { return channels_; }

	uint32_t GetFrequency() const { return frequency_; }

private:
	static void AudioCallback(void* user_data, uint8_t* stream, int length);
	void FillAudioBuffer(int16_t* buffer, uint32_t frames);
	void OpenDevice();

	Channels channels_;
	uint32_t device_id_ = 0; // 0: none open
	uint32_t frequency_ = 0;
	std::vector<int32_t> mix_buffer_; // two values per output frame
};

} // namespace Varkhold::Sound
