/*
 * Owns every decoded sound in one array indexed by sound id: global sounds, then the level's own
 * sounds, then ambient sounds, then monster sounds. The constructor fills the global and monster
 * ranges once. SetMap stops all playback and reloads the two level ranges only when the level
 * changes. StopAllSounds detaches the channels under the driver's lock before any source or sound
 * is let go, since the audio thread reads the channels.
 */
#include "sound/sound_engine.h"

#include "common/log.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "resources/vfs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace Varkhold::Sound
{

namespace
{

constexpr float c_normal_volume = 128.0f;

// These keep the engine's counts equal to the resources' counts, so the same index means the same
// sound in both.
static_assert(c_max_global_sounds == Varkhold::c_max_global_sounds);
static_assert(c_map_sounds_count == MapData::c_map_sounds_count);

// The name field need not end in a NUL in damaged data.
std::string FileName(const SoundDescription& description)
{
	// strnlen never reads past the field, even when it has no NUL.
	return std::string(description.file_name, strnlen(description.file_name, sizeof(description.file_name)));
}

ISoundDataPtr LoadDescribedSound(const SoundDescription& description, const Vfs* vfs)
{
	const std::string name = FileName(description);
	// An empty name or a missing file system leaves a null slot, which IsLoaded reports as not
	// loaded.
	if (name.empty() || vfs == nullptr)
		return nullptr;
	return LoadSoundData(name.c_str(), *vfs);
}

uint32_t BytesPerSample(SoundDataType type)
{
	return type == SoundDataType::Signed16 || type == SoundDataType::Unsigned16 ? 2 : 1;
}

} // namespace

SoundEngine::SoundEngine(Settings& settings, std::shared_ptr<const GameResources> game_resources)
	: game_resources_(std::move(game_resources))
	, settings_(settings)
{
	Log::Info("Start loading sounds");
	LoadGlobalSounds();
	LoadMonstersSounds();
	Log::Info("End loading sounds");
	LogLoadedSounds();
}

SoundEngine::~SoundEngine()
{
	// The channels let go of the sounds before the sounds go.
	StopAllSounds();
}

void SoundEngine::LoadGlobalSounds()
{
	for (uint32_t i = 0; i < c_max_global_sounds; ++i)
		sounds_[i] = LoadDescribedSound(game_resources_->sounds[i], game_resources_->vfs.get());
}

void SoundEngine::LoadMonstersSounds()
{
	// Both clamps keep monster m's sound s inside the monster range at c_first_monster_sound +
	// c_sounds_per_monster * m + s.
	const size_t monsters_count = std::min<size_t>(game_resources_->monsters_models.size(), c_max_monster_types);
	for (size_t m = 0; m < monsters_count; ++m)
	{
		const auto& model_sounds = game_resources_->monsters_models[m].sounds;
		const size_t sounds_count = std::min<size_t>(model_sounds.size(), c_sounds_per_monster);
		for (size_t s = 0; s < sounds_count; ++s)
			sounds_[c_first_monster_sound + c_sounds_per_monster * m + s] = LoadRawMonsterSoundData(model_sounds[s]);
	}
}

void SoundEngine::LogLoadedSounds() const
{
	uint32_t count = 0;
	uint64_t bytes = 0;
	for (const ISoundDataPtr& sound : sounds_)
	{
		if (sound == nullptr)
			continue;
		++count;
		// Example: 3,000,000 sample bytes are logged as 3000000 >> 10 = 2929 kb.
		bytes += uint64_t(sound->samples_count) * BytesPerSample(sound->data_type);
	}
	Log::Info("Total ", count, " sounds. Sound data size: ", bytes >> 10, "kb");
}

void SoundEngine::SetMap(std::shared_ptr<const MapData> map_data)
{
	// This comes first so that no channel still points into a sound the reload replaces.
	StopAllSounds();
	// When the same level is set again, its sounds are kept, but both processors still restart
	// silent.
	if (map_data != map_data_)
	{
		map_data_ = std::move(map_data);
		// Without a level the last level's sounds stay until another replaces them.
		if (map_data_ != nullptr)
			LoadMapSounds();
	}
	ambient_sounds_processor_.SetMap(map_data_);
	objects_sounds_processor_.SetMap(map_data_);
}

void SoundEngine::LoadMapSounds()
{
	Log::Info("Loading sounds for map");
	const Vfs* const vfs = game_resources_->vfs.get();
	for (uint32_t i = 0; i < c_map_sounds_count; ++i)
	{
		// A slot the new level does not name becomes null, so no sound from the previous level is
		// left in it.
		sounds_[c_first_map_sound + i] = LoadDescribedSound(map_data_->map_sounds[i], vfs);
		sounds_[c_first_ambient_sound + i] = LoadDescribedSound(map_data_->ambient_sounds[i], vfs);
	}
}

void SoundEngine::StopAllSounds()
{
	// The lock stops the audio thread from mixing a channel while its sound pointer is cleared.
	driver_.LockChannels();
	for (Channel& channel : driver_.GetChannels())
	{
		channel.is_active = false;
		channel.src_sound_data = nullptr;
	}
	driver_.UnlockChannels();

	ambient_sound_source_ = nullptr;
	objects_sound_source_ = nullptr;
	one_time_sound_source_ = nullptr;
	// The one-time sound is freed only after every channel has let go of it.
	one_time_sound_.reset();
	for (Source& source : sources_)
		source.is_free = true;
}

const ISoundData* SoundEngine::GetSoundData(uint32_t sound_id) const
{
	// An id past the array yields null instead of an out-of-bounds read.
	return sound_id < c_max_sounds ? sounds_[sound_id].get() : nullptr;
}

float SoundEngine::GetBaseVolume(uint32_t sound_id) const
{
	// Monster sounds, and level sounds when there is no level, keep 128 / 128 = 1.
	float volume = c_normal_volume;
	if (sound_id < c_first_map_sound)
		volume = float(game_resources_->sounds[sound_id].volume);
	else if (sound_id < c_first_ambient_sound && map_data_ != nullptr)
		volume = float(map_data_->map_sounds[sound_id - c_first_map_sound].volume);
	else if (sound_id < c_first_monster_sound && sound_id >= c_first_ambient_sound && map_data_ != nullptr)
		volume = float(map_data_->ambient_sounds[sound_id - c_first_ambient_sound].volume);
	// A described volume of 64 gives 64 / 128 = 0.5.
	return volume / c_normal_volume;
}

} // namespace Varkhold::Sound
