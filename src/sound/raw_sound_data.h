#pragma once

#include "sound/sound_data.h"

namespace Varkhold::Sound
{

constexpr uint32_t c_raw_sound_frequency = 11025;

// A sound file without a header: the whole file is unsigned 8-bit samples.
class RawPCMSoundData final : public ISoundData
{
public:
	explicit RawPCMSoundData(FileContent content);

private:
	FileContent content_;
};

// A sound embedded in a monster model: signed 8-bit samples.
class RawMonsterSoundData final : public ISoundData
{
public:
	explicit RawMonsterSoundData(FileContent content);

private:
	FileContent content_;
};

} // namespace Varkhold::Sound
