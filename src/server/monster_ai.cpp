/*
 * Runs a monster's state machine once per tick. Tick refreshes the target from its weak pointer,
 * applies gravity, counts how many 20-per-second frames of the current animation have passed, and
 * dispatches to the handler for the current AiState. Most handlers act only when the animation
 * ends: they pick the next state and call RestartAnimation, which moves the animation clock
 * forward by one full animation length. FindTarget keeps a living target whose position is known,
 * or searches for the nearest visible living player. Movement steps along the current facing while
 * turning towards target_position_.
 */
#include "server/monster.h"

#include "common/long_rand.h"
#include "common/math_utils.h"
#include "server/map.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The monster's mind: whom to fight, where to walk, when to attack.

namespace Varkhold
{

namespace
{

constexpr float c_gravity = 9.8f;
constexpr float c_eye_height = 0.5f;
// An idle monster notices players within 67.5 degrees of its facing.
constexpr float c_view_cone_cos = 0.38268343f;
// Noises nearer than the square root of this do not wake a monster.
constexpr float c_min_noise_square_distance = 10.0f;
constexpr float c_noise_height = 1.0f;
// Animations run at 20 frames per second: 500 time units a frame.
constexpr int64_t c_units_per_frame = 500;
constexpr uint32_t c_idle_variant_chance = 8;

int64_t FramesSince(const Time start, const Time now)
{
	// Worked case: 1250 units give 2 frames, and -1 unit gives -1 rather than 0, because C++
	// integer division truncates towards zero.
	const int64_t units = (now - start).ToInternalRepresentation();
	// Rounded down, also before the start.
	return units / c_units_per_frame - (units % c_units_per_frame < 0 ? 1 : 0);
}

} // namespace

void Monster::Tick(Map& map, const uint16_t own_id, const Time now, const Time step)
{
	// target_distance starts at FLT_MAX, so a target that is not seen this tick is never within
	// attack radius.
	TickContext context{map, own_id, now, step.ToSeconds(), 0, 0, false, nullptr, false, FLT_MAX};
	RefreshTarget(context);

	// With dt 0.05 the speed drops by 0.49 per tick. The clamp keeps it inside the bounds that
	// HasSoundRestoredState checks.
	vertical_speed_ = std::clamp(vertical_speed_ - c_gravity * context.dt, -c_max_vertical_speed, c_max_vertical_speed);
	position_.z += vertical_speed_ * context.dt;

	context.frames = FramesSince(current_animation_start_time_, now);
	context.frames_count = AnimationFramesCount(animation_);
	// frames_count belongs to the animation that was playing before TickState. RestartAnimation
	// therefore advances by the length of the animation that just ended, even if a handler has
	// switched to another one.
	context.animation_over = context.frames >= int64_t(context.frames_count);
	TickState(context);

	// A Dead monster keeps the last frame that TickDying pinned.
	if (ai_state_ != AiState::Dead)
		UpdateAnimationFrame(now);
}

void Monster::RefreshTarget(TickContext& context)
{
	context.target = target_.lock();
	if (context.target == nullptr)
	{
		// The target left the map: forget its id as well, so that a saved game keeps no stale id.
		target_id_ = 0;
		return;
	}
	// Liveness is read even for an unseen target. Position and distance update only while the
	// target is in sight, so the last known position stays otherwise.
	context.target_alive = context.target->Health() >= 1;
	const Vec3 target_position = context.target->Position();
	if (!CanSeePoint(context.map, target_position))
		return;
	target_position_ = target_position;
	has_target_position_ = true;

	const auto& descriptions = resources_->monsters_description;
	const uint8_t target_type = context.target->MonsterId();
	// Distance is measured to the body edge: a target 3 units away with radius 0.5 gives 2.5. An
	// unknown type uses radius 0.
	const float target_radius = target_type < descriptions.size() ? descriptions[target_type].radius : 0.0f;
	context.target_distance = (target_position.xy() - position_.xy()).Length() - target_radius;
}

void Monster::TickState(TickContext& context)
{
	switch (ai_state_)
	{
	case AiState::Idle:
		TickIdle(context);
		break;
	case AiState::MoveToTarget:
		TickMoveToTarget(context);
		break;
	case AiState::PainShock:
		TickPainShock(context);
		break;
	case AiState::RemoteAttack:
		TickRemoteAttack(context);
		break;
	case AiState::MeleeAttack:
		TickMeleeAttack(context);
		break;
	case AiState::DeathAnimation:
	case AiState::Dead:
		TickDying(context);
		break;
	}
}

void Monster::TickIdle(TickContext& context)
{
	if (FindTarget(context.map))
	{
		context.map.PlayMonsterSound(context.own_id, c_sound_alert);
		ai_state_ = AiState::MoveToTarget;
		SetAnimation(FindAnimation(AnimationId::c_walk));
		// Setting the clock to now starts the walk at frame 0, whereas RestartAnimation would
		// continue from where the old animation ended.
		current_animation_start_time_ = context.now;
		return;
	}
	if (!context.animation_over)
		return;

	int32_t next = IdleAnimation();
	// The variant is used only if the model has it and it differs from the animation just played,
	// so it never plays twice in a row.
	if (random_->RandBool(c_idle_variant_chance))
	{
		const int32_t variant = FindAnimation(AnimationId::c_idle_variant);
		if (variant >= 0 && variant != int32_t(animation_))
			next = variant;
	}
	SetAnimation(next);
	RestartAnimation(context);
}

void Monster::TickMoveToTarget(TickContext& context)
{
	// Attack decisions wait for an animation boundary and a living target. Melee needs the target
	// within attack_radius and is tried first; a ranged attack needs the target in sight.
	if (context.animation_over && context.target_alive)
	{
		if (context.target_distance <= Stats().attack_radius && TryStartMelee())
		{
			RestartAnimation(context);
			return;
		}
		if (CanAttackFromRange() && CanSeePoint(context.map, context.target->Position()))
		{
			ai_state_ = AiState::RemoteAttack;
			SetAnimation(FindAnimation(AnimationId::c_remote_attack));
			attack_was_done_ = false;
			RestartAnimation(context);
			return;
		}
	}
	if (!context.animation_over)
	{
		MoveToTargetPosition(context.dt);
		return;
	}

	// At the end of each walk cycle the search is repeated, and a dead target sends the monster
	// idle. It moves this tick only if it is still walking.
	FindTarget(context.map);
	if (context.target != nullptr && !context.target_alive)
		GoIdle();
	RestartAnimation(context);
	if (ai_state_ == AiState::MoveToTarget)
		MoveToTargetPosition(context.dt);
}

void Monster::TickPainShock(TickContext& context)
{
	if (!context.animation_over)
		return;
	GoWalking(context.map);
	RestartAnimation(context);
}

void Monster::TickRemoteAttack(TickContext& context)
{
	if (!context.animation_over)
	{
		RotateToTargetPosition(context.dt);
		// The shot fires once, at the halfway frame (frame 6 of 12). attack_was_done_ is saved, so
		// a restored monster does not fire a second time.
		if (!attack_was_done_ && context.frames >= int64_t(context.frames_count / 2) && context.target != nullptr)
		{
			attack_was_done_ = true;
			RemoteAttack(context.target->Position(), context.map, context.own_id, context.now);
		}
		return;
	}

	if (!TryCelebrateVictory(context))
	{
		if (context.target != nullptr && !context.target_alive)
			GoIdle();
		else
			GoWalking(context.map);
	}
	RestartAnimation(context);
}

void Monster::TickMeleeAttack(TickContext& context)
{
	if (!context.animation_over)
	{
		RotateToTargetPosition(context.dt);
		TryMeleeBlow(context);
		return;
	}

	// The state is reset to walking first so that TryCelebrateVictory or TryStartMelee can
	// overwrite it. Otherwise the monster walks, or goes idle when the target is no longer alive.
	ai_state_ = AiState::MoveToTarget;
	if (!TryCelebrateVictory(context) &&
		!(context.target_alive && context.target_distance <= Stats().attack_radius && TryStartMelee()))
	{
		GoWalking(context.map);
		if (!context.target_alive)
			GoIdle();
	}
	RestartAnimation(context);
}

void Monster::TickDying(const TickContext& context)
{
	// Nothing changes until the death animation has ended. After that, and on every tick once
	// Dead, the frame is pinned to the last one, or to 0 for an empty animation.
	if (ai_state_ == AiState::DeathAnimation && !context.animation_over)
		return;
	ai_state_ = AiState::Dead;
	const uint32_t frames_count = AnimationFramesCount(animation_);
	animation_frame_ = frames_count == 0 ? 0 : frames_count - 1;
}

bool Monster::TryCelebrateVictory(const TickContext& context)
{
	// Only a target that still exists and has died is celebrated, and only if the model has a
	// victory animation. Returning false leaves the choice to the caller.
	if (context.target == nullptr || context.target_alive)
		return false;
	const int32_t victory = FindAnimation(AnimationId::c_victory);
	if (victory < 0)
		return false;
	context.map.PlayMonsterSound(context.own_id, c_sound_victory);
	ai_state_ = AiState::Idle;
	SetAnimation(victory);
	return true;
}

void Monster::GoIdle()
{
	ai_state_ = AiState::Idle;
	SetAnimation(IdleAnimation());
}

void Monster::GoWalking(Map& map)
{
	ai_state_ = AiState::MoveToTarget;
	FindTarget(map);
	SetAnimation(FindAnimation(AnimationId::c_walk));
}

// Worked case: a 10-frame animation started at time T ends at a tick at T+5200. The new start
// becomes T+5000, so the next round is already 200 units in.
void Monster::RestartAnimation(const TickContext& context)
{
	// The next round starts where the last one ended, not at this tick.
	current_animation_start_time_ += Time::FromInternalRepresentation(int64_t(context.frames_count) * c_units_per_frame);
}

void Monster::UpdateAnimationFrame(const Time now)
{
	const uint32_t frames_count = AnimationFramesCount(animation_);
	const int64_t frames = FramesSince(current_animation_start_time_, now);
	// Frames before the start or past the end clamp to the first or last frame.
	animation_frame_ = frames_count == 0 ? 0 : uint32_t(std::clamp<int64_t>(frames, 0, frames_count - 1));
}

bool Monster::FindTarget(Map& map)
{
	// A living target with a known position ends the search at once. A dead target is dropped, and
	// an expired one is left for the search to replace.
	if (const MonsterBasePtr target = target_.lock(); target == nullptr || target->Health() < 1)
	{
		if (target != nullptr)
			DropTarget();
	}
	else if (has_target_position_)
		return true;

	const Vec2 facing(std::cos(angle_), std::sin(angle_));
	float best_distance = FLT_MAX;
	const Map::PlayersTable::value_type* best = nullptr;
	for (const auto& entry : map.GetPlayers())
	{
		const Player& player = *entry.second;
		if (player.Health() <= 0)
			continue;
		const Vec2 delta = player.Position().xy() - position_.xy();
		const float distance = delta.Length();
		// A player standing exactly at the monster's position is skipped. The cheap distance test
		// runs before the line-of-sight test.
		if (!(distance > 0.0f) || distance >= best_distance)
			continue;
		// Only idle monsters use the view cone. A dot product below cos 67.5° times the distance
		// means the player is more than 67.5° off the facing, so a player straight to the side
		// (dot 0) goes unseen. Idle monsters also miss invisible players.
		if (ai_state_ == AiState::Idle && (player.IsInvisible() || Dot(facing, delta) < c_view_cone_cos * distance))
			continue;
		if (!CanSeePoint(map, player.Position()))
			continue;
		best_distance = distance;
		best = &entry;
	}
	if (best != nullptr)
	{
		SetTarget(best->first, best->second);
		target_position_ = best->second->Position();
		has_target_position_ = true;
	}
	// True may also come from an earlier target position, such as a heard noise, even when no
	// player was found.
	return has_target_position_;
}

void Monster::SetTarget(const uint16_t id, const MonsterBasePtr& target)
{
	target_id_ = id;
	target_ = target;
}

void Monster::DropTarget()
{
	target_id_ = 0;
	target_.reset();
	has_target_position_ = false;
}

bool Monster::CanSeePoint(const Map& map, const Vec3& point) const
{
	// Both ends are raised by the same eye height, so the sight line runs 0.5 above the feet of
	// both.
	const Vec3 eye(0.0f, 0.0f, c_eye_height);
	return map.CanSee(position_ + eye, point + eye);
}

void Monster::MoveToTargetPosition(const float dt)
{
	if (!has_target_position_)
		return;
	const float distance = (target_position_.xy() - position_.xy()).Length();
	// With speed 50 and dt 0.05 the step is 0.25.
	const float step = 0.1f * dt * float(Stats().speed);
	// Within one step the goal counts as reached and is dropped. Motion follows angle_, and
	// turning is done afterwards.
	if (distance <= step)
		has_target_position_ = false;
	position_.x += std::cos(angle_) * step;
	position_.y += std::sin(angle_) * step;
	RotateToTargetPosition(dt);
}

void Monster::RotateToTargetPosition(const float dt)
{
	if (!has_target_position_)
		return;
	const Vec2 delta = target_position_.xy() - position_.xy();
	const float wanted = NormalizeAngle(std::atan2(delta.y, delta.x));
	float difference = wanted - angle_;
	// The difference is wrapped into -pi..pi so the shorter way round is taken. For example,
	// facing 0 and wanting 3pi/2 gives -pi/2, a quarter turn the other way.
	if (difference > c_pi)
		difference -= c_two_pi;
	else if (difference < -c_pi)
		difference += c_two_pi;
	if (difference == 0.0f)
		return;
	const float max_turn = float(Stats().rotation_speed) * dt;
	// The turn is at most rotation_speed times dt; a smaller remaining difference snaps straight
	// to the wanted angle.
	angle_ = std::fabs(difference) < max_turn ? wanted : NormalizeAngle(angle_ + std::copysign(max_turn, difference));
}

void Monster::HearNoise(const Vec3& point, Map& map, const uint16_t own_id, const Time now)
{
	// Only idle monsters react. The hearing line runs at height 1 at both ends, ignoring the
	// actual z of the monster and of the noise.
	if (ai_state_ != AiState::Idle)
		return;
	if ((point.xy() - position_.xy()).SquareLength() < c_min_noise_square_distance)
		return;
	if (!map.CanSee(Vec3(position_.xy(), c_noise_height), Vec3(point.xy(), c_noise_height)))
		return;
	map.PlayMonsterSound(own_id, c_sound_alert);
	ai_state_ = AiState::MoveToTarget;
	SetAnimation(FindAnimation(AnimationId::c_walk));
	// The noise point becomes the walk goal with no target id, so FindTarget keeps reporting it
	// until it is reached or replaced.
	target_position_ = point;
	has_target_position_ = true;
	current_animation_start_time_ = now;
}

} // namespace Varkhold
