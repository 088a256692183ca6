/*
 * Advances rockets each tick: TickRockets calls TickRocket for each rocket and drops those that
 * are done. A rocket whose description has an empty model file name is an instant shot, traced
 * once from its start point and then removed. Other rockets move in MoveVisibleRocket by one of
 * three rules, trace the segment they covered, leave trail sprites, and end on a hit or after 16
 * seconds. Hits go to ApplyRocketHit, and each visible rocket that ends queues a death message.
 */
#include "server/map.h"

#include "common/math_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Flight of rockets and instant shots: ballistic, homing and straight
// rockets, their trails, their lifetime.

namespace Varkhold
{

namespace
{

constexpr float c_max_rocket_age = 16.0f; // seconds
// The trace reaches slightly past the step, so a surface met exactly at its end is still hit.
constexpr float c_trace_extra_length = 1.0f / 64.0f;
constexpr float c_homing_turn_speed = c_pi / 2.0f; // radians per second
constexpr float c_player_body_center_z = 0.45f;
// A trail leaves one sprite every half unit; a crazy rocket leaves no more than this per step.
constexpr int64_t c_max_trail_sprites_per_step = 64;

float RocketSpeed(const RocketDescription& description)
{
	return description.fast ? 20.0f : 10.0f;
}

bool IsHoming(const RocketDescription& description)
{
	return description.fourth_flag;
}

// Turns v by the angle about the unit axis.
Vec3 RotateAboutAxis(const Vec3& v, const Vec3& axis, const float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	// Rodrigues' rotation formula; it keeps v's length only when axis is a unit vector.
	return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

} // namespace

bool Map::FindHomingTarget(const Vec3& from, Vec3& out_target) const
{
	bool found = false;
	float best = std::numeric_limits<float>::infinity();
	for (const auto& [id, player] : players_)
	{
		// Aims at a point 0.45 above each player's position, and the nearest by square distance
		// wins. With no players there is no target.
		const Vec3 center = player->Position() + Vec3(0.0f, 0.0f, c_player_body_center_z);
		const float square_distance = (center - from).SquareLength();
		if (!found || square_distance < best)
		{
			found = true;
			best = square_distance;
			out_target = center;
		}
	}
	return found;
}

void Map::TickRockets(const Time now, const float dt)
{
	// i advances only past rockets that stay, so a rocket moved in from the back is not skipped;
	// the order of rockets_ is not kept.
	for (size_t i = 0; i < rockets_.size();)
	{
		if (!TickRocket(rockets_[i], now, dt))
		{
			++i;
			continue;
		}
		// The last rocket takes this place and is handled next.
		rockets_[i] = rockets_.back();
		rockets_.pop_back();
	}
}

bool Map::TickRocket(Rocket& rocket, const Time now, const float dt)
{
	// Saves are outside input: a rocket of an unknown type just goes.
	if (rocket.rocket_type_id >= resources_->rockets_description.size())
		return true;
	const RocketDescription& description = resources_->rockets_description[rocket.rocket_type_id];
	const bool instant = description.model_file_name[0] == '\0';

	MapHitResult hit;
	if (instant)
		hit = TraceShot(rocket.start_point, rocket.normalized_direction, std::numeric_limits<float>::max(), rocket.owner_id);
	else
		MoveVisibleRocket(rocket, description, now, dt, hit);

	if (hit.object_type != MapHitResult::ObjectType::None)
		ApplyRocketHit(rocket, description, hit, now);

	// Instant shots last one tick whatever they hit. Visible ones end on a hit or when older than
	// 16 seconds, for example one started at 2 s and still flying at 18.1 s.
	const bool done = instant || hit.object_type != MapHitResult::ObjectType::None ||
		(now - rocket.start_time).ToSeconds() > c_max_rocket_age;
	// Only visible rockets tell clients of their death.
	if (done && !instant)
	{
		Messages::RocketDeath message;
		message.rocket_id = rocket.rocket_id;
		events_.rocket_death.push_back(message);
	}
	return done;
}

bool Map::MoveVisibleRocket(
	Rocket& rocket, const RocketDescription& description, const Time now, const float dt, MapHitResult& hit)
{
	// Gravity is the description's number scaled by 1.5.
	const float gravity = float(description.gravity) * 1.5f;
	const float speed = RocketSpeed(description);
	const Vec3 old_position = rocket.previous_position;
	Vec3 new_position;

	if (description.velocity_along_direction)
	{
		// Ballistic rockets integrate their velocity each tick. Below z 0 the rocket is set on the
		// floor and its vertical speed is turned upward.
		rocket.speed.z -= gravity * dt;
		new_position = old_position + rocket.speed * dt;
		if (new_position.z < 0.0f)
		{
			new_position.z = 0.0f; // bounce
			rocket.speed.z = std::abs(rocket.speed.z);
		}
		Vec3 direction = rocket.speed;
		// A zero speed keeps the old direction.
		if (direction.NormalizeSafe())
			rocket.normalized_direction = direction;
	}
	else if (IsHoming(description))
	{
		Vec3 target;
		if (FindHomingTarget(old_position, target))
		{
			Vec3 to_target = target - old_position;
			to_target.NormalizeSafe();
			Vec3 axis = Cross(rocket.normalized_direction, to_target);
			// A target straight ahead or straight behind gives no usable axis, so the turn is then
			// about the vertical.
			if (axis.SquareLength() < 1.0e-6f)
				axis = Vec3(0.0f, 0.0f, 1.0f);
			else
				axis.Normalize();
			// The rocket turns by a fixed angle per tick toward the target, for example 0.157 rad
			// when dt is 0.1 s.
			Vec3 direction = RotateAboutAxis(rocket.normalized_direction, axis, dt * c_homing_turn_speed);
			if (direction.NormalizeSafe())
				rocket.normalized_direction = direction;
		}
		new_position = old_position + rocket.normalized_direction * (speed * dt);
	}
	else
	{
		// Other rockets are computed from the start point and the time since launch rather than
		// stepped, so their path does not depend on dt.
		const float t = (now - rocket.start_time).ToSeconds();
		new_position = rocket.start_point + rocket.normalized_direction * (speed * t);
		new_position.z -= gravity * t * t * 0.5f;
	}

	const Vec3 step = new_position - old_position;
	const float step_length = step.Length();
	// A zero or non-finite step is not traced and leaves no trail.
	if (step_length > 0.0f && std::isfinite(step_length))
	{
		hit = TraceShot(old_position, step / step_length, step_length + c_trace_extra_length, rocket.owner_id);
		// Ballistic rockets bounce off the floor.
		if (description.velocity_along_direction && hit.object_type == MapHitResult::ObjectType::FloorOrCeiling &&
			hit.object_index == 0)
			hit = MapHitResult();

		// A restored rocket may carry any trail length.
		if (description.trail_effect > 0 && description.trail_effect <= 255 && rocket.track_length >= 0.0f &&
			rocket.track_length < 1.0e9f)
		{
			// track_length counts half units, so the step is doubled. Track_length 3.2 and a
			// 1.5-unit step give sprites 4, 5 and 6 at fractions 0.27, 0.6 and 0.93 of the step,
			// and track_length becomes 6.2.
			const float trail_step = 2.0f * step_length;
			const int64_t first = int64_t(std::floor(rocket.track_length)) + 1;
			const int64_t last = std::min(int64_t(std::floor(rocket.track_length + trail_step)), first + c_max_trail_sprites_per_step - 1);
			for (int64_t i = first; i <= last; ++i)
				sprite_effects_.push_back(
					{old_position + step * ((float(i) - rocket.track_length) / trail_step), uint8_t(description.trail_effect)});
			rocket.track_length += trail_step;
		}
	}
	rocket.previous_position = new_position;
	return hit.object_type != MapHitResult::ObjectType::None;
}

void Map::AddRocketImpactEffects(const Vec3& point, const uint8_t rocket_type)
{
	if (rocket_type >= resources_->rockets_description.size())
		return;
	const RocketDescription& description = resources_->rockets_description[rocket_type];
	const int32_t kind = description.impact_kind;
	// Instant shots show a particle only for impact kind 1. Visible rockets choose the particle by
	// kind, and kind 4 also sends clients a full-screen blend.
	if (description.model_file_name[0] == '\0')
	{
		if (kind == 1)
			AddParticleEffect(point, 2);
		return;
	}
	if (kind == 1 || kind == 3 || kind == 4)
		AddParticleEffect(point, 3);
	else if (kind == 2)
		AddParticleEffect(point, 4);
	if (kind == 4)
	{
		Messages::FullscreenBlendEffectBirth message;
		message.color_index = 23;
		message.intensity = 255;
		events_.fullscreen_blend_effect_birth.push_back(message);
	}
}

} // namespace Varkhold
