#pragma once

#include "common/mat.h"
#include "common/time.h"
#include "common/vec.h"

#include <cstdint>
#include <memory>

namespace Varkhold
{

// The changing state of the server map's objects (used as Map::DynamicWall and so on).

// Ids 0 and 1 of actors (monsters and players) are never given out; rockets, mines
// and backpacks share one id space without 0.
constexpr uint16_t c_first_actor_id = 2;
constexpr uint16_t c_no_object_id = 0;

enum class ProcedureMovementState : uint32_t
{
	Idle = 0,
	StartWait = 1,
	Forward = 2,
	BackWait = 3,
	Backward = 4,
};

struct MapProcedureState
{
	bool locked = false;
	bool first_message_shown = false;
	ProcedureMovementState movement_state = ProcedureMovementState::Idle;
	float movement_stage = 0.0f; // 0 .. 1
	Time last_state_change_time;
};

struct MapDynamicWall
{
	Mat3 transformation;
	float z_offset = 0.0f;
	Vec2 vert_pos[2];
	Vec2 vert_velocity[2]; // movement of each end in this tick, for crushing
	float z = 0.0f;
	uint8_t texture_id = 0;
	bool mortal = false;
};

struct MapModelLight
{
	Time start_time;
	Time end_time;
	float radius = 0.0f;
	float brightness = 0.0f;
};

enum class StaticModelAnimationState : uint32_t
{
	Looped = 0,
	PlayOnceForward = 1,
	PlayOnceBackward = 2,
	Stopped = 3,
};

struct MapStaticModel
{
	static constexpr uint8_t c_invalid_model_id = 255;

	Mat3 transformation;
	float z_offset = 0.0f;
	float angle_offset = 0.0f;
	Vec3 pos;
	Vec2 velocity;
	float base_z = 0.0f;
	float angle = 0.0f;
	uint8_t model_id = c_invalid_model_id;
	int32_t health = 0;
	StaticModelAnimationState animation_state = StaticModelAnimationState::Looped;
	Time animation_start_time;
	int32_t animation_stop_frame = 0;
	int32_t current_animation_frame = 0;
	bool picked = false;
	bool mortal = false;
	uint8_t link_switch_state = 0;
	std::unique_ptr<MapModelLight> light;
};

struct MapItem
{
	Vec3 pos;
	uint8_t item_id = 0;
	bool picked_up = false;
	bool enabled = false;
};

struct MapRocket
{
	Time start_time;
	Vec3 start_point;
	Vec3 normalized_direction;
	uint16_t rocket_id = 0;
	uint16_t owner_id = 0;
	uint8_t rocket_type_id = 0;
	Vec3 previous_position;
	float track_length = 0.0f; // trail already covered, in half units
	Vec3 speed; // ballistic rockets only
};

struct MapMine
{
	Time planting_time;
	Vec3 pos;
	uint16_t id = 0;
	uint16_t owner_id = 0;
	bool turned_on = false; // armed
};

struct MapBackpack
{
	Vec3 pos;
	float vertical_speed = 0.0f;
	float min_z = 0.0f; // floor level under it
	uint8_t weapons[8] = {};
	uint8_t ammo[8] = {};
	uint8_t red_key = 0;
	uint8_t green_key = 0;
	uint8_t blue_key = 0;
	uint8_t armor = 0;
};

struct MapSpriteEffect
{
	Vec3 pos;
	uint8_t effect_id = 0;
};

struct MapLightSource
{
	Time birth_time;
	Vec2 pos;
	float radius = 0.0f;
	float brightness = 0.0f;
	uint16_t turn_on_time_ms = 0; // the extra value of the light command
};

} // namespace Varkhold
