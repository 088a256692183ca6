/*
 * Lets a monster start melee attacks, land one blow per attack, and fire its rocket type from
 * muzzle points that depend on its type. Shot points are stored in the monster's own frame and are
 * turned by its facing angle when it fires. RemoteAttack aims every shot in one direction, from
 * the mean of the points to half a unit above the target. TryStartMelee sets the melee state and
 * clears attack_was_done_; TryMeleeBlow then sets it, so one attack deals damage at most once.
 */
#include "server/monster.h"

#include "common/long_rand.h"
#include "server/map.h"

#include <array>
#include <cmath>

// Melee blows and remote attacks.

namespace Varkhold
{

namespace
{

struct ShotPoints
{
	// Only the first count entries are used.
	std::array<Vec3, 3> points;
	uint32_t count;
};

constexpr ShotPoints c_center{{Vec3(0.0f, 0.0f, 0.5f)}, 1};

// Per monster type, in the monster's frame: x forward, y to its left, z up.
constexpr std::array<ShotPoints, 22> c_shot_points{{
	c_center, // 0
	{{Vec3(0.1f, -0.15f, 0.5f)}, 1},
	c_center,
	{{Vec3(0.1f, -0.2f, 1.5f), Vec3(0.1f, 0.2f, 1.5f)}, 2},
	{{Vec3(0.05f, -0.2f, 0.75f)}, 1},
	{{Vec3(0.1f, -0.31f, 0.72f)}, 1}, // 5
	c_center,
	{{Vec3(0.0f, -0.145f, 0.84f)}, 1},
	{{Vec3(0.1f, 0.0f, 0.2f)}, 1},
	{{Vec3(-0.1f, -0.45f, 1.1f)}, 1},
	c_center, // 10
	c_center,
	{{Vec3(0.0f, -0.25f, 0.65f)}, 1},
	{{Vec3(0.0f, -0.3f, 0.5f), Vec3(0.0f, 0.3f, 0.5f)}, 2},
	c_center,
	c_center, // 15
	c_center,
	{{Vec3(0.0f, 0.4f, 0.6f)}, 1},
	{{Vec3(0.6f, 0.0f, 0.5f)}, 1},
	{{Vec3(1.0f, -0.25f, 0.7f), Vec3(1.0f, 0.0f, 0.7f), Vec3(1.0f, 0.25f, 0.7f)}, 3},
	c_center, // 20
	c_center,
}};

} // namespace

std::span<const Vec3> Monster::GetShotPoints(const uint8_t monster_id)
{
	// Types the table does not know shoot from the middle of the body.
	const ShotPoints& entry = monster_id < c_shot_points.size() ? c_shot_points[monster_id] : c_center;
	// Every table entry has a count of 1 to 3, so the span is never empty and the mean in
	// RemoteAttack never divides by zero.
	return std::span<const Vec3>(entry.points.data(), entry.count);
}

bool Monster::CanAttackFromRange() const
{
	const int32_t rocket = Stats().remote_attack_rocket;
	// Needs a valid rocket index, body part B still attached and a remote-attack animation in the
	// model.
	return rocket >= 0 && size_t(rocket) < resources_->rockets_description.size() && body_part_b_ &&
		FindAnimation(AnimationId::c_remote_attack) >= 0;
}

bool Monster::TryStartMelee()
{
	const int32_t melee = ChooseMeleeAnimation(*random_);
	if (melee < 0)
		return false;
	ai_state_ = AiState::MeleeAttack;
	SetAnimation(melee);
	attack_was_done_ = false;
	return true;
}

void Monster::RemoteAttack(const Vec3& target_position, Map& map, const uint16_t own_id, const Time now)
{
	const float c = std::cos(angle_), s = std::sin(angle_);
	const std::span<const Vec3> local_points = GetShotPoints(monster_id_);
	std::array<Vec3, 3> points;
	Vec3 mean;
	for (size_t i = 0; i < local_points.size(); ++i)
	{
		const Vec3& p = local_points[i];
		// Rotation about z by angle_: at angle π/2 the point (0.1, -0.15) becomes (0.15, 0.1).
		points[i] = Vec3(p.x * c - p.y * s, p.x * s + p.y * c, p.z);
		mean += points[i];
	}
	mean *= 1.0f / float(local_points.size());

	Vec3 direction = target_position + Vec3(0.0f, 0.0f, 0.5f) - (position_ + mean);
	// When the aim point coincides with the mean, the shots go straight ahead along the facing.
	if (!direction.NormalizeSafe())
		direction = Vec3(c, s, 0.0f);
	const int32_t rocket = Stats().remote_attack_rocket;
	for (size_t i = 0; i < local_points.size(); ++i)
	{
		map.Shoot(own_id, rocket, position_ + points[i], direction, now);
		map.PlayMonsterSound(own_id, c_sound_remote_attack);
	}
}

void Monster::TryMeleeBlow(TickContext& context)
{
	// The blow lands on the first tick at or past half the animation, so with 10 frames it lands
	// from frame 5 on, and only if the target is alive and within attack_radius at that moment.
	if (attack_was_done_ || context.frames < int64_t(context.frames_count / 2) || !context.target_alive ||
		context.target_distance > Stats().attack_radius)
		return;
	attack_was_done_ = true;
	const Vec2 direction = context.target->Position().xy() - position_.xy();
	// The melee damage is the description's seventh number.
	context.target->Hit(Stats().extra_param0, direction, context.own_id, context.map, target_id_, context.now);
	context.map.PlayMonsterSound(context.own_id, c_sound_melee);
}

} // namespace Varkhold
