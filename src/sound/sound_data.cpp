/*
 * Reads a sound file through the virtual file system and chooses its decoder by the file
 * extension. A WAV file goes to WavSoundData and anything else becomes raw unsigned 8-bit sound.
 * Monster sounds wrap bytes that are passed in directly.
 */
#include "sound/sound_data.h"

#include "sound/raw_sound_data.h"
#include "sound/wav_sound_data.h"

#include "common/log.h"
#include "resources/vfs.h"

#include <cstring>
#include <utility>

namespace Varkhold::Sound
{

namespace
{

// Exactly "WAV" or "wav" after the last dot; "Wav" and the rest are raw sound.
bool HasWavExtension(const char* file_name)
{
	const char* const dot = std::strrchr(file_name, '.');
	if (dot == nullptr)
		return false;
	// Only the last dot counts, so "a.wav.bak" is raw.
	return std::strcmp(dot + 1, "WAV") == 0 || std::strcmp(dot + 1, "wav") == 0;
}

} // namespace

ISoundDataPtr LoadSoundData(const char* file_name, const Vfs& vfs)
{
	FileContent content = vfs.ReadFile(file_name);
	// A missing file and a zero-length file both end here, as a null result.
	if (content.empty())
	{
		Log::Info("Can not load \"", file_name, "\"");
		return nullptr;
	}

	if (!HasWavExtension(file_name))
		return std::make_unique<RawPCMSoundData>(std::move(content));

	auto sound = std::make_unique<WavSoundData>(content);
	// A WAV that fails to decode is still returned rather than null, so its slot counts as loaded.
	if (!sound->IsDecoded())
		Log::Info("Warning, \"", file_name, "\" is no mono 8 or 16-bit WAV sound, it stays silent");
	return sound;
}

ISoundDataPtr LoadRawMonsterSoundData(FileContent data)
{
	if (data.empty())
		return nullptr;
	return std::make_unique<RawMonsterSoundData>(std::move(data));
}

} // namespace Varkhold::Sound
