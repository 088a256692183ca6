/*
 * Does the engine's work for each tick. SetHeadPosition gives the listener's position and ear
 * directions, and UpdateObjectsSounds moves monster-linked sources with their monsters. Tick then
 * places the two looped background sources and works out left and right volumes. It copies every
 * source into the driver's channel of the same index under the channel lock, and finally drops a
 * finished one-time sound.
 */
#include "sound/sound_engine.h"

#include "common/mat.h"
#include "common/math_utils.h"
#include "common/settings.h"

#include <algorithm>
#include <cmath>

namespace Varkhold::Sound
{

namespace
{

constexpr float c_ear_angle = 10.0f * c_pi / 180.0f; // ears point 80 degrees aside
constexpr float c_background_volume_scale = 0.6f;
constexpr float c_distance_scale = 4.0f;
constexpr float c_max_distance_gain = 1.4f;
constexpr const char* c_volume_setting = "s_volume";
constexpr float c_default_volume = 0.5f;

float EarVolume(const Vec3& ear_vec, const Vec3& to_source, float distance, float gain)
{
	// With gain 0.25 and a unit ear vector, a source straight along the ear gives (0.9 + 1.1) *
	// 0.25 = 0.5, and one straight opposite gives (-0.9 + 1.1) * 0.25 = 0.05.
	return std::clamp((Dot(ear_vec, to_source) * 0.9f / distance + 1.1f) * gain, 0.0f, 1.0f);
}

} // namespace

void SoundEngine::SetHeadPosition(const Vec3& pos, float angle_z, float angle_x)
{
	head_pos_ = pos;
	Mat4 rotate_x, rotate_z;
	rotate_x.RotateX(angle_x);
	rotate_z.RotateZ(angle_z);
	const Mat4 rotation = rotate_x * rotate_z;
	left_ear_vec_ = Vec3(-std::cos(c_ear_angle), std::sin(c_ear_angle), 0.0f) * rotation;
	right_ear_vec_ = Vec3(std::cos(c_ear_angle), std::sin(c_ear_angle), 0.0f) * rotation;

	ambient_sounds_processor_.Update(pos.x, pos.y);
}

void SoundEngine::UpdateObjectsSounds(const MapState& map_state)
{
	const MapState::MonstersContainer& monsters = map_state.GetMonsters();
	for (Source& source : sources_)
	{
		if (source.is_free || source.object_id == 0)
			continue;
		// A monster gone from the map leaves its sound where it was last.
		const auto it = monsters.find(source.object_id);
		if (it != monsters.end())
			source.pos = it->second.pos;
	}
	objects_sounds_processor_.Update(map_state, head_pos_);
}

void SoundEngine::Tick()
{
	// Background sources are placed before volumes are worked out, so a source started this tick
	// is handed over in the same tick.
	UpdateBackgroundSource(ambient_sound_source_, ambient_sounds_processor_.GetCurrentSoundNumber(), true);
	UpdateBackgroundSource(objects_sound_source_, objects_sounds_processor_.GetCurrentSoundNumber(), false);
	if (objects_sound_source_ != nullptr)
		objects_sound_source_->pos = objects_sounds_processor_.GetPosition();

	CalculateSourcesVolumes();
	HandOverToChannels();
	ForgetFinishedOneTimeSound();
}

void SoundEngine::UpdateBackgroundSource(Source*& source, uint32_t sound_number, bool head_relative)
{
	// Sound number 0 means no background sound: the source is freed and forgotten, and its channel
	// goes off at the next hand-over.
	if (sound_number == 0)
	{
		if (source != nullptr)
			source->is_free = true;
		source = nullptr;
		return;
	}
	if (source == nullptr)
	{
		source = StartSource(0);
		if (source == nullptr)
			return; // all sources busy: try again next tick
	}
	source->looped = true;
	source->head_relative = head_relative;
	// A new sound number changes sound_id, so HandOverToChannels restarts the channel at the new
	// sound's start.
	source->sound_id = c_first_ambient_sound + sound_number;
}

void SoundEngine::CalculateSourcesVolumes()
{
	for (Source& source : sources_)
	{
		if (!source.is_free)
			CalculateSourceVolume(source);
	}
	if (ambient_sound_source_ != nullptr)
	{
		for (float& volume : ambient_sound_source_->volume)
			volume *= c_background_volume_scale * ambient_sounds_processor_.GetVolume();
	}
	if (objects_sound_source_ != nullptr)
	{
		for (float& volume : objects_sound_source_->volume)
			volume *= c_background_volume_scale * objects_sounds_processor_.GetVolume();
	}
	// The one-time sound has sound_id 0, so its volume from the loop above is replaced by full
	// volume in both ears.
	if (one_time_sound_source_ != nullptr)
		one_time_sound_source_->volume[0] = one_time_sound_source_->volume[1] = 1.0f;

	const float master_volume = ReadVolumeSetting();
	for (Source& source : sources_)
	{
		if (!source.is_free)
		{
			source.volume[0] *= master_volume;
			source.volume[1] *= master_volume;
		}
	}
}

void SoundEngine::CalculateSourceVolume(Source& source) const
{
	const float base_volume = GetBaseVolume(source.sound_id);
	if (source.head_relative)
	{
		source.volume[0] = source.volume[1] = base_volume;
		return;
	}

	const Vec3 to_source = source.pos - head_pos_;
	const float distance = to_source.Length();
	// A source exactly at the head would divide by zero below, so it plays at full volume in both
	// ears.
	if (distance == 0.0f)
	{
		source.volume[0] = source.volume[1] = 1.0f;
		return;
	}
	// Base volume 1 at distance 8 gives min(0.5, 1.4) * 0.5 = 0.25. At distance 1 the cap gives
	// 1.4 * 0.5 = 0.7, and an ear facing the source reaches 1.4, clamped to 1.
	const float gain = std::min(c_distance_scale * base_volume / distance, c_max_distance_gain) * 0.5f;
	source.volume[0] = EarVolume(left_ear_vec_, to_source, distance, gain);
	source.volume[1] = EarVolume(right_ear_vec_, to_source, distance, gain);
}

float SoundEngine::ReadVolumeSetting()
{
	float volume = settings_.GetOrSetFloat(c_volume_setting, c_default_volume);
	// A value that is not a number fails the comparison and becomes 0; the clamped value is
	// written back so the setting stays in range.
	volume = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
	settings_.SetFloat(c_volume_setting, volume);
	return volume;
}

void SoundEngine::HandOverToChannels()
{
	driver_.LockChannels();
	Channels& channels = driver_.GetChannels();
	for (uint32_t i = 0; i < c_max_sources; ++i)
	{
		Source& source = sources_[i];
		Channel& channel = channels[i];
		if (source.is_free)
		{
			channel.is_active = false;
			channel.src_sound_data = nullptr;
			continue;
		}

		// The one-time sound's data is held by the engine, not looked up by id.
		const ISoundData* const data =
			&source == one_time_sound_source_ ? one_time_sound_.get() : GetSoundData(source.sound_id);
		// A channel that starts, or whose source now plays another sound, begins at that sound's start.
		if (!channel.is_active || channel.src_sound_data != data)
			channel.position = 0;
		channel.volume[0] = source.volume[0];
		channel.volume[1] = source.volume[1];
		channel.looped = source.looped;
		channel.src_sound_data = data;
		channel.is_active = true;

		// A non-looped sound with no data, or whose play position has reached its sample count,
		// frees its source in this same pass.
		if (!source.looped && (data == nullptr || channel.position >= data->samples_count))
		{
			source.is_free = true;
			channel.is_active = false;
			channel.src_sound_data = nullptr;
		}
	}
	driver_.UnlockChannels();
}

void SoundEngine::ForgetFinishedOneTimeSound()
{
	// Its channel was switched off under the lock, so the sound can go now,
	// before the source is taken by another sound.
	if (one_time_sound_source_ != nullptr && one_time_sound_source_->is_free)
	{
		one_time_sound_source_ = nullptr;
		one_time_sound_.reset();
	}
}

} // namespace Varkhold::Sound
