/*
 * Sets up a client world for the sound tests. ManualClock replaces the global time source with a
 * value that the test moves forward by hand. The free functions fill sound and model descriptions,
 * or feed monster birth, state and death messages through MapState the way received messages would
 * arrive.
 */
#pragma once

#include "client/map_state.h"
#include "common/time.h"
#include "net/message_encoding.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"

#include <cstring>
#include <memory>

namespace Varkhold::SoundTestWorld
{

// Drives Time::CurrentTime while it lives.
class ManualClock
{
public:
	// The clock lambda captures this, so the object must outlive every read of the time. Copying
	// is deleted because a copy would install a second clock capturing a different object, and the
	// destructor sets an empty clock function.
	ManualClock() { Time::SetClock([this] { return now_; }); }
	~ManualClock() { Time::SetClock({}); }
	ManualClock(const ManualClock&) = delete;
	ManualClock& operator=(const ManualClock&) = delete;

	void Advance(double seconds) { now_ += Time::FromSeconds(seconds); }
	Time Now() const { return now_; }

private:
	Time now_ = Time::FromSeconds(1000);
};

inline void SetSound(SoundDescription& description, const char* name, uint8_t volume = 128)
{
	// strncpy copies at most the buffer size minus one characters and never writes the last byte.
	// A zero-initialised description therefore stays terminated even when the name is too long.
	std::strncpy(description.file_name, name, sizeof(description.file_name) - 1);
	description.volume = volume;
}

inline MapData::ModelDescription ModelKindWithSound(uint32_t ambient_sfx_number)
{
	MapData::ModelDescription description{};
	description.ambient_sfx_number = ambient_sfx_number;
	return description;
}

inline MapData::StaticModel StaticModelAt(float x, float y, uint8_t model_id)
{
	return MapData::StaticModel{x, y, 0.0f, model_id, 7, 0};
}

inline void AddMonster(MapState& map_state, uint16_t id, uint8_t type, const Vec3& pos)
{
	Messages::MonsterBirth birth;
	birth.monster_id = id;
	birth.initial_state.monster_type = type;
	birth.initial_state.position = PositionToMessagePosition(pos);
	map_state.ProcessMonsterBirth(birth);
}

inline void MoveMonster(MapState& map_state, uint16_t id, uint8_t type, const Vec3& pos)
{
	Messages::MonsterState state;
	state.monster_id = id;
	state.monster_type = type;
	state.position = PositionToMessagePosition(pos);
	map_state.ProcessMonsterState(state);
}

inline void KillMonster(MapState& map_state, uint16_t id)
{
	Messages::MonsterDeath death;
	death.monster_id = id;
	map_state.ProcessMonsterDeath(death);
}

} // namespace Varkhold::SoundTestWorld
