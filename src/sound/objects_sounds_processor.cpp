#include "sound/objects_sounds_processor.h"

#include "sound/sound_fade.h"

#include "client/map_state.h"
#include "resources/map_data.h"

#include <utility>

namespace Varkhold::Sound
{

namespace
{

struct SoundingObject
{
	uint32_t sound_number = 0; // 0: none
	Vec3 pos;
};

// The object's sound comes from the middle of its model's height.
Vec3 SoundPosition(const MapData& map_data, const MapState::StaticModel& model, uint32_t model_id)
{
	Vec3 pos = model.pos;
	if (model_id < map_data.models.size())
		pos.z += (map_data.models[model_id].z_min + map_data.models[model_id].z_max) * 0.5f;
	return pos;
}

// The nearest object with a sound; at equal distance the first in the list.
SoundingObject FindNearest(const MapData& map_data, const MapState& map_state, const Vec3& listener_pos)
{
	SoundingObject nearest;
	float nearest_square_distance = 0.0f;
	for (const MapState::StaticModel& model : map_state.GetStaticModels())
	{
		const uint32_t model_id = uint32_t(model.model_id); // negative ids become huge
		if (model_id >= map_data.models_description.size())
			continue;
		const uint32_t number = map_data.models_description[model_id].ambient_sfx_number;
		// Only the level's 32 ambient sounds exist.
		if (number == 0 || number >= MapData::c_map_sounds_count)
			continue;

		const Vec3 pos = SoundPosition(map_data, model, model_id);
		const float square_distance = (pos - listener_pos).SquareLength();
		if (nearest.sound_number == 0 || square_distance < nearest_square_distance)
		{
			nearest = SoundingObject{number, pos};
			nearest_square_distance = square_distance;
		}
	}
	return nearest;
}

} // namespace

ObjectsSoundsProcessor::ObjectsSoundsProcessor()
	: last_update_time_(Time::CurrentTime())
{}

void ObjectsSoundsProcessor::SetMap(std::shared_ptr<const MapData> map_data)
{
	map_data_ = std::move(map_data);
	current_sound_number_ = 0;
	pos_ = Vec3();
	volume_ = 0.0f;
}

void ObjectsSoundsProcessor::Update(const MapState& map_state, const Vec3& listener_pos)
{
	const float dt = TakeTimeDelta(last_update_time_);
	const SoundingObject nearest =
		map_data_ != nullptr ? FindNearest(*map_data_, map_state, listener_pos) : SoundingObject{};

	// A new sound takes its position at the first update after the switch.
	if (nearest.sound_number == current_sound_number_ && nearest.sound_number != 0)
		pos_ = nearest.pos;
	ApplyFade(nearest.sound_number, current_sound_number_, volume_, dt);
}

} // namespace Varkhold::Sound
