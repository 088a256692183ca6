/*
 * Starts sounds on the engine's fixed set of sources. Each play call takes the first free source
 * through StartSource, which resets its fields, and then marks it as one of three kinds: a sound
 * at the head, one at a world position, or one that follows a monster. A one-time sound read from
 * a file keeps its data in the engine and uses one recorded source. Replacing it switches off the
 * channels of the old and new sources under the channel lock before the old data is dropped.
 */
#include "sound/sound_engine.h"

#include "resources/game_resources.h"

namespace Varkhold::Sound
{

Source* SoundEngine::FindFreeSource()
{
	for (Source& source : sources_)
	{
		if (source.is_free)
			return &source;
	}
	return nullptr;
}

// Leaves pos untouched, so a caller that places the sound sets pos afterwards; object_id 0 means
// no monster is followed.
Source* SoundEngine::StartSource(uint32_t sound_id)
{
	Source* const source = FindFreeSource();
	if (source == nullptr)
		return nullptr;
	source->is_free = false;
	source->looped = false;
	source->sound_id = sound_id;
	source->head_relative = false;
	source->object_id = 0;
	return source;
}

void SoundEngine::PlayHeadSound(uint32_t sound_id)
{
	if (!IsLoaded(sound_id))
		return;
	if (Source* const source = StartSource(sound_id))
		source->head_relative = true;
}

void SoundEngine::PlayWorldSound(uint32_t sound_id, const Vec3& pos)
{
	// Monster sound ids start at c_first_monster_sound and are played only through
	// PlayMonsterSound.
	if (sound_id >= c_first_monster_sound || !IsLoaded(sound_id))
		return;
	if (Source* const source = StartSource(sound_id))
		source->pos = pos;
}

void SoundEngine::PlayMonsterSound(const MapState::MonstersContainer::value_type& monster, uint32_t monster_sound_number)
{
	const uint32_t monster_type = monster.second.monster_id;
	if (monster_sound_number >= c_sounds_per_monster || monster_type >= c_max_monster_types)
		return;
	// Monster type 2 with sound number 3 gives 144 + 8 * 2 + 3 = 163.
	PlayMonsterLinkedSound(monster, c_first_monster_sound + c_sounds_per_monster * monster_type + monster_sound_number);
}

void SoundEngine::PlayMonsterLinkedSound(const MapState::MonstersContainer::value_type& monster, uint32_t sound_id)
{
	if (!IsLoaded(sound_id))
		return;
	if (Source* const source = StartSource(sound_id))
	{
		source->pos = monster.second.pos;
		source->object_id = monster.first;
	}
}

void SoundEngine::PlayOneTimeSound(const char* file_name)
{
	if (game_resources_->vfs == nullptr)
		return;
	ISoundDataPtr sound = LoadSoundData(file_name, *game_resources_->vfs);
	if (sound == nullptr)
		return;

	Source* const previous_source = one_time_sound_source_;
	if (previous_source != nullptr)
		previous_source->is_free = true;
	Source* const source = FindFreeSource();
	if (source == nullptr)
		return; // the new sound goes; there was no previous one, or its source would be free

	driver_.LockChannels();
	SwitchOffChannel(*source);
	if (previous_source != nullptr)
		SwitchOffChannel(*previous_source);
	driver_.UnlockChannels();

	one_time_sound_ = std::move(sound); // no channel points to the previous one any more
	one_time_sound_source_ = source;
	source->is_free = false;
	source->head_relative = true;
	source->looped = false;
	source->sound_id = 0;
	source->object_id = 0;
}

void SoundEngine::SwitchOffChannel(const Source& source)
{
	Channel& channel = driver_.GetChannels()[size_t(&source - sources_.data())];
	channel.is_active = false;
	channel.src_sound_data = nullptr;
}

} // namespace Varkhold::Sound
