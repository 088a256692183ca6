#pragma once

#include "resources/file_content.h"

#include <cstdint>
#include <memory>

namespace Varkhold
{

class Vfs;

namespace Sound
{

enum class SoundDataType : uint8_t
{
	Signed8 = 0,
	Unsigned8 = 1,
	Signed16 = 2,
	Unsigned16 = 3,
};

// One decoded sound: mono samples with their rate and format. Immutable once made;
// the mixer reads it on the audio thread while a channel points to it.
class ISoundData
{
public:
	virtual ~ISoundData() = default;

	uint32_t frequency = 0; // Hz
	SoundDataType data_type = SoundDataType::Unsigned8;
	const uint8_t* data = nullptr; // 16-bit samples are little-endian
	uint32_t samples_count = 0;
};

using ISoundDataPtr = std::unique_ptr<ISoundData>;

// A name ending in ".wav" or ".WAV" is decoded as WAV, anything else is raw
// unsigned 8-bit sound at 11025 Hz. Empty when the file is missing or empty.
ISoundDataPtr LoadSoundData(const char* file_name, const Vfs& vfs);

// One sound embedded in a monster model: signed 8-bit at 11025 Hz. Empty for no bytes.
ISoundDataPtr LoadRawMonsterSoundData(FileContent data);

} // namespace Sound

} // namespace Varkhold
