#pragma once

#include "common/time.h"

#include <cstdint>
#include <memory>

namespace Varkhold
{

struct MapData;

namespace Sound
{

// Chooses the ambient sound of the cell the listener stands in, with fades.
// Number n means the level's ambient sound n; 0 is none.
class AmbientSoundsProcessor
{
public:
	AmbientSoundsProcessor();

	// Starts silent with no sound.
	void SetMap(std::shared_ptr<const MapData> map_data);
	void Update(float x, float y);

	uint8_t GetCurrentSoundNumber() const { return current_sound_number_; }
	float GetVolume() const { return volume_; }

private:
	uint32_t WantedSoundNumber(float x, float y) const;

	std::shared_ptr<const MapData> map_data_;
	Time last_update_time_;
	float volume_ = 0.0f;
	uint8_t current_sound_number_ = 0;
};

} // namespace Sound

} // namespace Varkhold
