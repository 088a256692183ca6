#pragma once

#include "sound/ambient_sounds_processor.h"
#include "sound/driver.h"
#include "sound/objects_sounds_processor.h"
#include "sound/sound_data.h"
#include "sound/sound_id.h"

#include "client/map_state.h"
#include "common/vec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Varkhold
{

class Settings;
struct GameResources;
struct MapData;

namespace Sound
{

// A playing sound: at the head (no position or direction) or at a point in
// the world, maybe following a monster. Source i always feeds channel i.
struct Source
{
	bool is_free = true;
	bool looped = false;
	uint32_t sound_id = 0;
	bool head_relative = false;
	Vec3 pos;
	uint16_t object_id = 0; // the monster the sound follows; 0: none
	float volume[2]{}; // left, right; computed each tick
};

constexpr uint32_t c_max_sources = c_max_channels;

// The program's one place for sound: every sound decoded in advance, 32
// sources placed around the listener, and the ambient and object sounds.
class SoundEngine
{
public:
	// Opens the audio device (fatal without one) and loads the global and monster sounds.
	SoundEngine(Settings& settings, std::shared_ptr<const GameResources> game_resources);
	~SoundEngine();

	SoundEngine(const SoundEngine&) = delete;
	SoundEngine& operator=(const SoundEngine&) = delete;

	// Once per frame: background sounds, volumes, and the hand-over to the mixer.
	void Tick();

	// The level whose own and ambient sounds play; empty when there is none.
	void SetMap(std::shared_ptr<const MapData> map_data);
	void StopAllSounds();

	// Requests with identifiers out of range or without a loaded sound, and
	// requests while all sources play, are dropped.
	void PlayHeadSound(uint32_t sound_id);
	void PlayWorldSound(uint32_t sound_id, const Vec3& pos); // identifiers 0 to 143
	void PlayMonsterSound(const MapState::MonstersContainer::value_type& monster, uint32_t monster_sound_number);
	void PlayMonsterLinkedSound(const MapState::MonstersContainer::value_type& monster, uint32_t sound_id);
	// Loads the file now and plays it at the head, replacing the previous such sound.
	void PlayOneTimeSound(const char* file_name);

	// The listener: position, angle about z (yaw) and about x (pitch).
	void SetHeadPosition(const Vec3& pos, float angle_z, float angle_x);
	// Moves monster sounds with their monsters; after SetHeadPosition.
	void UpdateObjectsSounds(const MapState& map_state);

	// The state the engine hands to the mixer, for tests and diagnostics.
	std::span<const Source, c_max_sources> GetSources() const { return sources_; }
	Driver& GetDriver() { return driver_; }
	const Vec3& GetHeadPosition() const { return head_pos_; }
	const std::shared_ptr<const MapData>& GetMap() const { return map_data_; }

private:
	void LoadGlobalSounds();
	void LoadMonstersSounds();
	void LoadMapSounds();
	void LogLoadedSounds() const;

	Source* StartSource(uint32_t sound_id);
	Source* FindFreeSource();
	const ISoundData* GetSoundData(uint32_t sound_id) const;
	bool IsLoaded(uint32_t sound_id) const { return GetSoundData(sound_id) != nullptr; }
	float GetBaseVolume(uint32_t sound_id) const;

	void UpdateBackgroundSource(Source*& source, uint32_t sound_number, bool head_relative);
	void CalculateSourcesVolumes();
	void CalculateSourceVolume(Source& source) const;
	float ReadVolumeSetting();
	void HandOverToChannels();
	void ForgetFinishedOneTimeSound();
	void SwitchOffChannel(const Source& source);

	const std::shared_ptr<const GameResources> game_resources_;
	Settings& settings_;
	Driver driver_;
	std::shared_ptr<const MapData> map_data_;
	std::array<ISoundDataPtr, c_max_sounds> sounds_;
	std::array<Source, c_max_sources> sources_;

	Vec3 head_pos_;
	Vec3 left_ear_vec_;
	Vec3 right_ear_vec_;

	AmbientSoundsProcessor ambient_sounds_processor_;
	Source* ambient_sound_source_ = nullptr;
	ObjectsSoundsProcessor objects_sounds_processor_;
	Source* objects_sound_source_ = nullptr;
	ISoundDataPtr one_time_sound_;
	Source* one_time_sound_source_ = nullptr;
};

} // namespace Sound

} // namespace Varkhold
