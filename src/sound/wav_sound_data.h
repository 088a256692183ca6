#pragma once

#include "sound/sound_data.h"

#include <cstddef>
#include <optional>
#include <span>

namespace Varkhold::Sound
{

// A WAV file decoded by SDL. Only 8- and 16-bit integer mono sound is kept;
// any other file gives a sound without samples (22050 Hz, unsigned 8-bit)
// that plays nothing and ends at once.
class WavSoundData final : public ISoundData
{
public:
	explicit WavSoundData(std::span<const uint8_t> file);
	~WavSoundData() override;

	WavSoundData(const WavSoundData&) = delete;
	WavSoundData& operator=(const WavSoundData&) = delete;

	// False when the file was damaged or in a format that is not kept.
	bool IsDecoded() const { return decoded_; }

private:
	void Decode(std::span<const uint8_t> file);
	void Release();

	uint8_t* sdl_buffer_ = nullptr; // released with SDL_FreeWAV
	bool decoded_ = false;
};

// The decoder reserves what a chunk declares before it reads it. For a RIFF
// WAVE whose chunks before the sample data lie within the file: the offset of
// the sample data's length field and the number of bytes that follow it.
struct WavDataChunk
{
	size_t length_offset = 0;
	uint32_t declared_length = 0;
	uint32_t available_length = 0;
};
std::optional<WavDataChunk> FindWavDataChunk(std::span<const uint8_t> file);

} // namespace Varkhold::Sound
