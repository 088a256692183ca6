#include "server/monster.h"

#include "common/math_utils.h"
#include "common/save_stream.h"
#include "net/message_encoding.h"

#include <algorithm>

namespace Varkhold
{

namespace
{

constexpr float c_gravity = 9.8f;
constexpr float c_max_vertical_speed = 5.0f;

} // namespace

Monster::Monster(
	const MapData::Monster& placement, const float z, GameResourcesConstPtr resources, std::shared_ptr<LongRand> random,
	const Time map_start_time)
	: MonsterBase(std::move(resources), placement.monster_id, Vec3(placement.x, placement.y, z), placement.angle)
	, random_(std::move(random))
	, current_animation_start_time_(map_start_time)
{
	if (const int32_t idle = FindAnimation({AnimationId::c_idle0, AnimationId::c_idle1, AnimationId::c_walk}); idle >= 0)
		animation_ = uint32_t(idle);
}

Monster::Monster(
	const uint8_t monster_id, GameResourcesConstPtr resources, std::shared_ptr<LongRand> random, LoadStream& load_stream)
	: MonsterBase(std::move(resources), monster_id, load_stream), random_(std::move(random))
{
	uint32_t state = 0;
	load_stream.ReadU32(state);
	ai_state_ = state <= uint32_t(AiState::Dead) ? AiState(state) : AiState::Dead;
	load_stream.ReadTime(current_animation_start_time_);
	load_stream.ReadFloat(vertical_speed_);
	load_stream.ReadBool(attack_was_done_);
	load_stream.ReadU16(target_id_);
	load_stream.ReadVec3(target_position_);
	load_stream.ReadBool(has_target_position_);
}

void Monster::Save(SaveStream& save_stream)
{
	MonsterBase::Save(save_stream);
	save_stream.WriteU32(uint32_t(ai_state_));
	save_stream.WriteTime(current_animation_start_time_);
	save_stream.WriteFloat(vertical_speed_);
	save_stream.WriteBool(attack_was_done_);
	save_stream.WriteU16(target_id_);
	save_stream.WriteVec3(target_position_);
	save_stream.WriteBool(has_target_position_);
}

void Monster::Tick(Map& map, const uint16_t own_id, const Time now, const Time step)
{
	const float dt = step.ToSeconds();
	vertical_speed_ = std::clamp(vertical_speed_ - c_gravity * dt, -c_max_vertical_speed, c_max_vertical_speed);
	position_.z += vertical_speed_ * dt;

	TickBehaviour(map, own_id, now, dt);
	if (ai_state_ != AiState::Dead)
		UpdateAnimationFrame(now);
}

void Monster::TickBehaviour(Map&, uint16_t, Time, float) {}

void Monster::UpdateAnimationFrame(const Time now)
{
	const uint32_t frames_count = AnimationFramesCount(animation_);
	const float frames = (now - current_animation_start_time_).ToSeconds() * 20.0f;
	const uint32_t frame = frames > 0.0f ? uint32_t(std::min(frames, 4.0e9f)) : 0;
	animation_frame_ = frames_count == 0 ? 0 : std::min(frame, frames_count - 1);
}

void Monster::Hit(int32_t, const Vec2&, uint16_t, Map&, uint16_t, Time) {}

void Monster::HearNoise(const Vec3&, Map&, uint16_t, Time) {}

void Monster::ClampSpeed(const Vec3& collision_normal)
{
	if ((vertical_speed_ > 0.0f && collision_normal.z < 0.0f) || (vertical_speed_ < 0.0f && collision_normal.z > 0.0f))
		vertical_speed_ = 0.0f;
}

void Monster::SetOnFloor(const bool on_floor)
{
	if (on_floor)
		vertical_speed_ = 0.0f;
}

void Monster::Teleport(const Vec3& position, const float angle)
{
	position_ = position;
	angle_ = NormalizeAngle(angle + c_pi * 0.5f);
	vertical_speed_ = 0.0f;
}

bool Monster::IsFullyDead() const
{
	return ai_state_ == AiState::Dead;
}

uint8_t Monster::GetColor() const
{
	return 0;
}

bool Monster::IsInvisible() const
{
	return false;
}

void Monster::BuildMonsterStateMessage(Messages::MonsterState& message) const
{
	message.position = PositionToMessagePosition(position_);
	message.angle = AngleToMessageAngle(angle_);
	message.monster_type = monster_id_;
	message.body_parts_mask = GetBodyPartsMask();
	message.animation = uint16_t(animation_);
	message.animation_frame = uint16_t(animation_frame_);
	message.flags = ai_state_ == AiState::Dead ? Messages::MonsterState::c_flag_dead : 0;
}

} // namespace Varkhold
