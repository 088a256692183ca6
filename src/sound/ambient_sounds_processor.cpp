/*
 * Picks the ambient sound asked for by the listener's map cell and fades between sounds over real
 * time. SetMap resets to silence. Each Update measures the time since the previous call, looks up
 * the wanted number in the level's per-cell layer and lets ApplyFade move the volume and the
 * current number.
 */
#include "sound/ambient_sounds_processor.h"

#include "sound/sound_fade.h"

#include "resources/map_data.h"

#include <cmath>
#include <utility>

namespace Varkhold::Sound
{

AmbientSoundsProcessor::AmbientSoundsProcessor()
	: last_update_time_(Time::CurrentTime())
{}

void AmbientSoundsProcessor::SetMap(std::shared_ptr<const MapData> map_data)
{
	map_data_ = std::move(map_data);
	volume_ = 0.0f;
	current_sound_number_ = 0;
}

void AmbientSoundsProcessor::Update(float x, float y)
{
	const float dt = TakeTimeDelta(last_update_time_);
	uint32_t current = current_sound_number_;
	ApplyFade(WantedSoundNumber(x, y), current, volume_, dt);
	// ApplyFade works on a uint32_t, so the number is copied out and stored back as a byte.
	current_sound_number_ = uint8_t(current);
}

uint32_t AmbientSoundsProcessor::WantedSoundNumber(float x, float y) const
{
	if (map_data_ == nullptr)
		return 0;
	// Flooring first sends x = -0.5 to cell -1, which is rejected, instead of truncating it into
	// cell 0.
	const float cell_x = std::floor(x), cell_y = std::floor(y);
	const float size = float(MapData::c_size);
	if (!(cell_x >= 0.0f && cell_x < size && cell_y >= 0.0f && cell_y < size)) // also NaN
		return 0;
	// The layer is stored row by row: cell (3, 2) is entry 3 + c_size * 2.
	const uint32_t number = map_data_->ambient_sound_map[uint32_t(cell_x) + MapData::c_size * uint32_t(cell_y)];
	// The layer is a byte, but a level has only 32 ambient sounds.
	return number < MapData::c_map_sounds_count ? number : 0;
}

} // namespace Varkhold::Sound
