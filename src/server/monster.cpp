/*
 * Builds monsters, saves and restores their AI fields, and answers the MonsterBase queries that
 * lie outside the AI. A placed monster starts idle with its animation clock at map start. A
 * restored one first lets the base class read its part, then reads its own fields in the exact
 * order Save writes them, and checks that the values are plausible. Stats falls back to an
 * all-default description, so callers never see a null.
 */
#include "server/monster.h"

#include "common/math_utils.h"
#include "common/save_stream.h"
#include "net/message_encoding.h"
#include "server/restore_checks.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

Monster::Monster(
	const MapData::Monster& placement, const float z, GameResourcesConstPtr resources, std::shared_ptr<LongRand> random,
	const Time map_start_time)
	: MonsterBase(std::move(resources), placement.monster_id, Vec3(placement.x, placement.y, z), placement.angle)
	, random_(std::move(random))
	, current_animation_start_time_(map_start_time)
{
	// The clock starts at map start time, so the idle animation's frames count from there.
	SetAnimation(IdleAnimation());
}

Monster::Monster(
	const uint8_t monster_id, GameResourcesConstPtr resources, std::shared_ptr<LongRand> random, LoadStream& load_stream)
	: MonsterBase(std::move(resources), monster_id, load_stream), random_(std::move(random))
{
	// The state is read into a plain integer first, so an out-of-range value is caught before it
	// is converted to the enum.
	uint32_t state = 0;
	load_stream.ReadU32(state);
	load_stream.ReadTime(current_animation_start_time_);
	load_stream.ReadFloat(vertical_speed_);
	load_stream.ReadBool(attack_was_done_);
	load_stream.ReadU16(target_id_);
	load_stream.ReadVec3(target_position_);
	load_stream.ReadBool(has_target_position_);

	// A stored state above Dead makes the monster Dead and marks the restore as unsound.
	const bool state_ok = state <= uint32_t(AiState::Dead);
	ai_state_ = state_ok ? AiState(state) : AiState::Dead;
	// The check runs after ai_state_ is set, because the health rule depends on whether the
	// monster is alive. The result is combined with the base class's own result.
	restored_ok_ = restored_ok_ && state_ok && HasSoundRestoredState();
}

bool Monster::HasSoundRestoredState() const
{
	// A monster dies when its health falls below 1 and is hurt no more; until then
	// nothing but wounds changes the health it was made with.
	const int32_t life = Stats().life;
	const bool alive = ai_state_ != AiState::DeathAnimation && ai_state_ != AiState::Dead;
	// For life 100, a living monster needs health 1 to 100, while a dying or dead one needs health
	// below 1.
	const bool health_ok = alive ? health_ >= std::min(life, 1) && health_ <= std::max(life, 1) : health_ < 1;
	return health_ok && IsInRange(vertical_speed_, -c_max_vertical_speed, c_max_vertical_speed) &&
		IsWorldPosition(target_position_);
}

void Monster::RelinkTarget(const MonsterBasePtr& target)
{
	target_ = target;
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

const MonsterDescription& Monster::Stats() const
{
	// The map makes monsters of known types only; a zeroed description keeps a broken one still.
	static const MonsterDescription c_none{};
	const MonsterDescription* description = Description();
	return description == nullptr ? c_none : *description;
}

void Monster::SetAnimation(const int32_t animation)
{
	if (animation >= 0)
		animation_ = uint32_t(animation);
}

int32_t Monster::IdleAnimation() const
{
	return FindAnimation({AnimationId::c_idle0, AnimationId::c_idle1, AnimationId::c_walk});
}

void Monster::ClampSpeed(const Vec3& collision_normal)
{
	// Vertical speed is zeroed only when moving into a surface: rising against a normal that
	// points down, or falling onto one that points up.
	if ((vertical_speed_ > 0.0f && collision_normal.z < 0.0f) || (vertical_speed_ < 0.0f && collision_normal.z > 0.0f))
		vertical_speed_ = 0.0f;
}

void Monster::SetOnFloor(const bool on_floor)
{
	// Passing false leaves the speed as it is, so gravity keeps acting.
	if (on_floor)
		vertical_speed_ = 0.0f;
}

void Monster::Teleport(const Vec3& position, const float angle)
{
	position_ = position;
	// The facing becomes the given angle plus a quarter turn, normalized. Vertical speed is zeroed
	// so that no fall carries over.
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
	// The animation index and frame are cut to 16 bits for the message.
	message.animation = uint16_t(animation_);
	message.animation_frame = uint16_t(animation_frame_);
	// Only the settled Dead state sets the flag; a monster still playing its death animation sends
	// 0.
	message.flags = ai_state_ == AiState::Dead ? Messages::MonsterState::c_flag_dead : 0;
}

} // namespace Varkhold
