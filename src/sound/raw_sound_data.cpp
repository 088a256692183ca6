/*
 * Wraps a headerless file's bytes as a sound at 11025 Hz with one byte per sample. The samples are
 * unsigned for plain files and signed for monster-model sounds.
 */
#include "sound/raw_sound_data.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Varkhold::Sound
{

namespace
{

void Describe(ISoundData& sound, const FileContent& content, SoundDataType type)
{
	sound.frequency = c_raw_sound_frequency;
	sound.data_type = type;
	// data points into the object's own content_, so Describe runs only after the bytes have been
	// moved in.
	sound.data = content.data();
	sound.samples_count = uint32_t(std::min<size_t>(content.size(), UINT32_MAX));
}

} // namespace

RawPCMSoundData::RawPCMSoundData(FileContent content)
	: content_(std::move(content))
{
	Describe(*this, content_, SoundDataType::Unsigned8);
}

RawMonsterSoundData::RawMonsterSoundData(FileContent content)
	: content_(std::move(content))
{
	Describe(*this, content_, SoundDataType::Signed8);
}

} // namespace Varkhold::Sound
