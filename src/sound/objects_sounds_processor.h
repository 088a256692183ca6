#pragma once

#include "common/time.h"
#include "common/vec.h"

#include <cstdint>
#include <memory>

namespace Varkhold
{

class MapState;
struct MapData;

namespace Sound
{

// Chooses the looped sound of the nearest level object whose kind has one
// (a machine, a fire), with fades. Number n means the level's ambient sound n.
class ObjectsSoundsProcessor
{
public:
	ObjectsSoundsProcessor();

	// Starts silent with no sound.
	void SetMap(std::shared_ptr<const MapData> map_data);
	void Update(const MapState& map_state, const Vec3& listener_pos);

	uint32_t GetCurrentSoundNumber() const { return current_sound_number_; }
	const Vec3& GetPosition() const { return pos_; }
	float GetVolume() const { return volume_; }

private:
	Time last_update_time_;
	std::shared_ptr<const MapData> map_data_;
	Vec3 pos_;
	float volume_ = 0.0f;
	uint32_t current_sound_number_ = 0;
};

} // namespace Sound

} // namespace Varkhold
