/*
 * Runs the player's actor on the server. Client move messages set wishes such as move direction,
 * jump, shoot and the wanted weapon, and each Tick turns them into body animation, movement,
 * weapon switching and firing. Tick updates invisibility first, then the body animation; a false
 * result from the animation stops the tick once the player is fully dead, so movement and the
 * weapon state machine run only after that check. Pickups and damage queue client messages in
 * pending_pickups_ and pending_blends_, which SendInternalMessages sends and empties.
 * BuildSpawnMessage reports teleported_, which Teleport sets and Tick clears.
 */
#include "server/player.h"

#include "common/long_rand.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "net/message_sender.h"
#include "server/map.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

constexpr float c_push_acceleration = 40.0f;
constexpr float c_friction = 20.0f;
constexpr float c_max_push_speed = 5.0f;
constexpr float c_max_horizontal_speed = 15.0f;
constexpr float c_gravity = 9.8f;
constexpr float c_fly_up_acceleration = 19.6f;
constexpr float c_jump_speed = 2.9f;
constexpr float c_weapon_switch_speed = 2.857143f; // 0.35 s per half
constexpr float c_invisibility_time = 40.0f;
constexpr float c_invisibility_blink_start = 30.0f;

constexpr uint8_t c_sound_jump = 12;
constexpr uint8_t c_sound_step = 15;
constexpr uint8_t c_sound_weapon_fire_base = 21;
constexpr uint8_t c_monster_sound_pain0 = 0;
constexpr uint8_t c_monster_sound_death = 6;

constexpr uint8_t c_pickup_blend_color = 248;
constexpr uint8_t c_pickup_blend_intensity = 48;
constexpr uint8_t c_pain_blend_color = 63;

float Seconds(const Time t) { return t.ToSeconds(); }

// Whole frames since a start time; a start in the future (say, from a broken save) counts as 0.
uint32_t FramesSince(const Time now, const Time start, const float fps)
{
	const float frames = std::floor(Seconds(now - start) * fps);
	// The cap keeps the conversion to uint32 in range, since 4.0e9 is below 2^32; for example, 1.5
	// s at 20 fps gives 30.
	return frames > 0.0f ? uint32_t(std::min(frames, 4.0e9f)) : 0;
}

// Turns a vector about x by the pitch, then about z by the yaw.
Vec3 RotateByView(const Vec3& v, float pitch, float yaw)
{
	const float cp = std::cos(pitch), sp = std::sin(pitch);
	const Vec3 r(v.x, v.y * cp - v.z * sp, v.y * sp + v.z * cp);
	const float cy = std::cos(yaw), sy = std::sin(yaw);
	return {r.x * cy - r.y * sy, r.x * sy + r.y * cy, r.z};
}

} // namespace

Player::Player(GameResourcesConstPtr resources, const Time now)
	: MonsterBase(std::move(resources), 0, Vec3(), 0.0f)
	, animation_start_(now)
	, dying_start_(now)
	, last_shot_time_(now)
	, weapon_animation_start_(now)
	, last_pain_sound_time_(now)
	, last_step_sound_time_(now)
{
	// The player starts with weapon 0 and the mine weapon, but only weapon 0 gets ammo; TryShoot
	// neither requires nor spends ammo for weapon 0.
	weapons_[0] = 1;
	weapons_[c_mine_weapon] = 1;
	ammo_[0] = MaxAmmo(0);
}

void Player::SetRandomGenerator(std::shared_ptr<LongRand> random)
{
	random_ = std::move(random);
}

void Player::ResetActivation()
{
	// -1 is "none" everywhere else; procedure 0 is a real procedure.
	last_activated_procedure_ = -1;
	last_activation_time_ = Time();
}

void Player::ProcessMoveMessage(const Messages::PlayerMove& message)
{
	// A dying or dead player keeps its last facing and wishes, and UpdateMovement applies no push
	// while it is not alive.
	if (!IsAlive())
		return;
	angle_ = MessageAngleToAngle(message.view_direction);
	wished_move_direction_ = MessageAngleToAngle(message.move_direction);
	// 0..255 becomes 0..1; for example, 128 gives about 0.5.
	wished_acceleration_ = float(message.acceleration) / 255.0f;
	jump_pressed_ = (message.flags & Messages::PlayerMove::c_flag_jump) != 0;
	// An out-of-range index falls back to weapon 0, and a weapon the player does not own is not
	// selected.
	const uint32_t weapon = message.weapon_index < c_weapon_count ? message.weapon_index : 0;
	if (weapons_[weapon] != 0)
		wanted_weapon_ = weapon;
	view_pitch_ = MessageAngleToAngle(message.view_pitch);
	view_yaw_ = MessageAngleToAngle(message.view_yaw);
	shoot_pressed_ = (message.flags & Messages::PlayerMove::c_flag_shoot) != 0;
	color_ = (message.flags >> Messages::PlayerMove::c_color_shift) & Messages::PlayerMove::c_color_mask;
}

bool Player::BuildSpawnMessage(Messages::PlayerSpawn& message, const bool force) const
{
	message.position = PositionToMessagePosition(position_);
	message.direction = AngleToMessageAngle(angle_);
	// True tells the caller to send: either the send is forced or Teleport ran since the last
	// Tick.
	return force || teleported_;
}

void Player::BuildPositionMessage(Messages::PlayerPosition& message) const
{
	message.position = PositionToMessagePosition(position_);
	message.speed = CoordToMessageCoord(velocity_.xy().Length());
}

void Player::BuildPlayerStateMessage(Messages::PlayerState& message) const
{
	for (uint32_t i = 0; i < c_weapon_count; ++i)
	{
		message.ammo[i] = ammo_[i];
		// Only sets bits, so the caller's message must start with weapons_mask cleared.
		if (weapons_[i] != 0)
			message.weapons_mask |= uint8_t(1u << i);
	}
	// For example, health -30 is reported as 0.
	message.health = uint8_t(std::clamp(health_, 0, 255));
	message.armor = uint8_t(std::clamp(armor_, 0, 255));
	message.keys_mask = (red_key_ ? Messages::PlayerState::c_red_key : 0) |
		(green_key_ ? Messages::PlayerState::c_green_key : 0) |
		(blue_key_ ? Messages::PlayerState::c_blue_key : 0);
	message.invisibility_shown = invisibility_shown_ ? 1 : 0;
}

void Player::BuildWeaponMessage(Messages::PlayerWeapon& message) const
{
	message.current_weapon = uint8_t(current_weapon_);
	message.animation = uint8_t(weapon_animation_);
	message.animation_frame = uint8_t(weapon_animation_frame_);
	message.switch_stage = uint8_t(weapon_switch_stage_ * c_weapon_switch_fraction_factor);
}

void Player::SendInternalMessages(MessageSender& sender)
{
	for (const Messages::PlayerItemPickup& message : pending_pickups_)
		sender.SendUnreliableMessage(message);
	for (const Messages::FullscreenBlendEffectBirth& message : pending_blends_)
		sender.SendUnreliableMessage(message);
	// The queues are emptied after sending, so each message goes out once.
	pending_pickups_.clear();
	pending_blends_.clear();
}

const WeaponDescription* Player::Weapon(const uint32_t weapon) const
{
	if (weapon >= c_weapon_count || weapon >= resources_->weapons_description.size())
		return nullptr;
	return &resources_->weapons_description[weapon];
}

uint8_t Player::MaxAmmo(const uint32_t weapon) const
{
	const WeaponDescription* description = Weapon(weapon);
	return description == nullptr ? 0 : uint8_t(std::clamp(description->max_ammo, 0, 255));
}

void Player::AddAmmo(const uint32_t weapon, const int32_t amount)
{
	// Negative amounts add nothing, and the sum is capped; for example, 45 + 10 with a maximum of
	// 50 stores 50. The caller must pass a weapon below c_weapon_count.
	const int32_t sum = int32_t(ammo_[weapon]) + std::max(amount, 0);
	ammo_[weapon] = uint8_t(std::min(sum, int32_t(MaxAmmo(weapon))));
}

uint32_t Player::WeaponAnimationFramesCount(const uint32_t animation) const
{
	if (current_weapon_ >= resources_->weapons_models.size())
		return 0;
	const Model& model = resources_->weapons_models[current_weapon_];
	return animation < model.animations.size() ? model.animations[animation].frames_count : 0;
}

void Player::QueueBlend(const uint8_t color, const uint8_t intensity)
{
	Messages::FullscreenBlendEffectBirth message;
	message.color_index = color;
	message.intensity = intensity;
	pending_blends_.push_back(message);
}

bool Player::TryPickUpItem(const uint8_t item_id, const Time now)
{
	// The dead collect nothing.
	if (!IsAlive() || item_id >= resources_->items_description.size())
		return false;
	// The item's third parameter selects the effect.
	const int32_t code = resources_->items_description[item_id].params[2];

	// Codes 1 to 8 give weapon code - 1 with its initial ammo; the pickup is refused only when
	// that weapon is owned and its ammo is full.
	if (code >= 1 && code <= 8)
	{
		const uint32_t w = uint32_t(code - 1);
		const WeaponDescription* weapon = Weapon(w);
		if (weapon == nullptr || (weapons_[w] != 0 && ammo_[w] >= MaxAmmo(w)))
			return false;
		weapons_[w] = 1;
		AddAmmo(w, weapon->initial_ammo);
	}
	else if (code >= 10 && code <= 89)
	{
		// Code 35 gives weapon 2 five times ammo_per_item_unit; codes 10 to 19 feed weapon 0.
		const uint32_t w = uint32_t(code / 10 - 1);
		const WeaponDescription* weapon = Weapon(w);
		if (weapon == nullptr || ammo_[w] >= MaxAmmo(w))
			return false;
		AddAmmo(w, (code % 10) * weapon->ammo_per_item_unit);
	}
	else if (code == 102 || code == 120)
	{
		// Code 102 adds 20 up to 100, and code 120 adds 100 up to c_max_health; both are refused
		// at or above the limit. For example, 90 health with code 102 ends at 100.
		const int32_t limit = code == 102 ? 100 : c_max_health;
		if (health_ > limit - 1)
			return false;
		health_ = std::min(limit, health_ + (code == 102 ? 20 : 100));
	}
	else if (code == 124 || code == 128)
	{
		if (armor_ > c_max_armor - 1)
			return false;
		// Code 124 adds 100 and code 128 adds 200, both capped at c_max_armor.
		armor_ = std::min(c_max_armor, armor_ + (code == 124 ? 100 : 200));
	}
	else if (code == 131)
	{
		// Moving the start forward adds 40 s to whatever time remains.
		if (invisible_)
			invisibility_start_ += Time::FromSeconds(int(c_invisibility_time));
		else
		{
			invisible_ = true;
			invisibility_start_ = now;
		}
		// Invisibility queues neither a pickup message nor a blend.
		return true;
	}
	else
		return false;

	Messages::PlayerItemPickup message;
	message.item_id = item_id;
	pending_pickups_.push_back(message);
	QueueBlend(c_pickup_blend_color, c_pickup_blend_intensity);
	return true;
}

bool Player::TryPickUpBackpack(const MapBackpack& backpack)
{
	if (!IsAlive())
		return false;
	// A backpack is taken whenever the player is alive, even one with nothing to add; AddAmmo caps
	// the ammo of each weapon.
	for (uint32_t i = 0; i < c_weapon_count; ++i)
	{
		weapons_[i] |= backpack.weapons[i];
		AddAmmo(i, backpack.ammo[i]);
	}
	red_key_ |= backpack.red_key != 0;
	green_key_ |= backpack.green_key != 0;
	blue_key_ |= backpack.blue_key != 0;
	armor_ = std::min(c_max_armor, armor_ + int32_t(backpack.armor));
	QueueBlend(c_pickup_blend_color, c_pickup_blend_intensity);
	return true;
}

bool Player::TryActivateProcedure(const int32_t procedure, const Time now)
{
	// The same procedure within 2 s is refused, while a different one is accepted at once; a
	// refused call does not restart the 2 s.
	if (procedure == last_activated_procedure_ && Seconds(now - last_activation_time_) < 2.0f)
		return false;
	last_activated_procedure_ = procedure;
	last_activation_time_ = now;
	return true;
}

void Player::GiveAllKeys()
{
	red_key_ = green_key_ = blue_key_ = true;
}

void Player::GiveArmor()
{
	armor_ = c_max_armor;
}

void Player::GiveAmmo()
{
	for (uint32_t i = 0; i < c_weapon_count; ++i)
		ammo_[i] = MaxAmmo(i);
}

void Player::GiveWeapons()
{
	for (uint32_t i = 0; i < c_weapon_count; ++i)
		weapons_[i] = 1;
	GiveAmmo();
}

void Player::SetGodMode(const bool god_mode)
{
	god_mode_ = god_mode;
	// Disabling keeps the current health and armor.
	if (god_mode)
	{
		health_ = c_max_health;
		armor_ = c_max_armor;
	}
}

void Player::SetNoclip(const bool noclip)
{
	noclip_ = noclip;
}

void Player::OnMapChange()
{
	// Weapons, ammo, health and armor carry over to the next map.
	red_key_ = green_key_ = blue_key_ = false;
	last_activated_procedure_ = -1;
	invisible_ = false;
	invisibility_shown_ = false;
}

bool Player::UpdateMovement(const float dt)
{
	Vec2 push;
	// The push per step is 40 × acceleration × dt, for example 2 at full acceleration with dt
	// 0.05; a player who is not alive gets none.
	if (IsAlive())
		push = Vec2(std::cos(wished_move_direction_), std::sin(wished_move_direction_)) *
			(c_push_acceleration * wished_acceleration_ * dt);

	Vec2 velocity = velocity_.xy();
	const float speed = velocity.Length();
	const float friction = c_friction * dt;
	// Friction removes 20 × dt of speed. A slower player stops outright and takes only the push;
	// for example, speed 0.5 against friction 1 is replaced by the push.
	if (speed >= friction)
	{
		if (speed > 0.0f)
			velocity -= velocity * (friction / speed);
		const float push_along = Dot(push, velocity);
		const float new_speed = velocity.Length();
		// A push against or across the course skips the walking-speed limit and is applied whole.
		if (push_along > 0.0f && new_speed > 0.0f)
		{
			// The push speeds the player up along its course only up to the walking speed,
			// while turning (the perpendicular part) always works.
			const Vec2 course = velocity / new_speed;
			const float along = Dot(push, course);
			velocity += push - course * along;
			// For example, a speed of 4 after friction and a push of 2 along the course adds only
			// 1, reaching 5; at or above 5, nothing is added forward.
			if (new_speed < c_max_push_speed)
				velocity += course * std::min(along, c_max_push_speed - new_speed);
		}
		else
			velocity += push;
	}
	else
		velocity = push;

	const float horizontal_speed = velocity.Length();
	// Knockback and recoil can exceed walking speed, but any horizontal speed above 15 is scaled
	// down to 15 here.
	if (horizontal_speed > c_max_horizontal_speed)
		velocity *= c_max_horizontal_speed / horizontal_speed;
	velocity_.x = velocity.x;
	velocity_.y = velocity.y;

	bool jumped = false;
	// On the floor, SetOnFloor has already zeroed the fall, so a jump leaves at 2.9 minus one step
	// of gravity, for example 2.41 at dt 0.05.
	velocity_.z -= c_gravity * dt;
	if (IsAlive() && jump_pressed_)
	{
		if (noclip_)
			velocity_.z += c_fly_up_acceleration * dt;
		else if (on_floor_ && velocity_.z <= 0.0f)
		{
			velocity_.z += c_jump_speed;
			jumped = true;
		}
	}
	// Caps falling speed and rising speed (jumping or flying) at 5.
	velocity_.z = std::clamp(velocity_.z, -c_max_vertical_speed, c_max_vertical_speed);

	position_ += velocity_ * dt;
	// In noclip the player cannot sink below height 0.
	if (noclip_ && position_.z < 0.0f)
	{
		position_.z = 0.0f;
		velocity_.z = 0.0f;
	}
	return jumped;
}

void Player::UpdateInvisibility(const Time now)
{
	if (!invisible_)
	{
		invisibility_shown_ = false;
		return;
	}
	const float t = Seconds(now - invisibility_start_);
	// Invisibility ends after 40 s. Over its last 10 s the shown flag toggles every 0.5 s: t 30.7
	// gives int(1.4) = 1, shown, and t 31.2 gives 2, hidden.
	if (t > c_invisibility_time)
		invisible_ = invisibility_shown_ = false;
	else if (t >= c_invisibility_blink_start)
		invisibility_shown_ = (int32_t((t - c_invisibility_blink_start) * 2.0f) & 1) != 0;
	else
		invisibility_shown_ = true;
}

bool Player::UpdateBodyAnimation(const Time now)
{
	if (life_state_ == LifeState::Alive)
	{
		int32_t id = AnimationId::c_idle0;
		if (wished_acceleration_ > 0.0f)
		{
			float difference = NormalizeAngle(wished_move_direction_ - angle_);
			// Folds the difference into 0..π so that left and right turns compare alike.
			if (difference > c_pi)
				difference = c_two_pi - difference;
			// Moving more than 90° away from the facing plays the c_melee_a animation instead of
			// walking.
			id = difference <= c_pi * 0.5f ? AnimationId::c_walk : AnimationId::c_melee_a;
		}
		// A model without that animation keeps the one it shows.
		if (const int32_t index = FindAnimation(id); index >= 0)
			animation_ = uint32_t(index);
		// 20 frames per second counted from animation_start_, wrapped to the animation's length.
		animation_frame_ = WrapFrame(FramesSince(now, animation_start_, 20.0f), AnimationFramesCount(animation_));
		return true;
	}

	const uint32_t frames_count = AnimationFramesCount(animation_);
	const uint32_t last_frame = frames_count == 0 ? 0 : frames_count - 1;
	if (life_state_ == LifeState::Dead)
	{
		animation_frame_ = last_frame;
		// False makes Tick skip movement and weapons for a dead player.
		return false;
	}

	if (const int32_t index = FindAnimation(AnimationId::c_player_dying); index >= 0)
		animation_ = uint32_t(index);
	const uint32_t frame = FramesSince(now, dying_start_, 20.0f);
	const uint32_t dying_frames = AnimationFramesCount(animation_);
	// When the dying animation has played out, or the model has none, the player becomes Dead and
	// holds the last frame.
	if (frame >= dying_frames)
	{
		life_state_ = LifeState::Dead;
		dying_start_ = now;
		animation_frame_ = dying_frames == 0 ? 0 : dying_frames - 1;
		return false;
	}
	animation_frame_ = frame;
	// A dying player still moves, without push, so the body keeps falling and sliding.
	return true;
}

void Player::Tick(Map& map, const uint16_t own_id, const Time now, const Time step)
{
	const float dt = Seconds(step);
	// Cleared each step, so BuildSpawnMessage reports a Teleport only until the next Tick.
	teleported_ = false;
	UpdateInvisibility(now);
	if (!UpdateBodyAnimation(now))
		return;

	// A jump plays the jump sound instead of a step; steps sound at most every 0.4 s, and only
	// while the player is on the floor and pushing.
	if (UpdateMovement(dt))
		map.PlayMonsterLinkedSound(own_id, c_sound_jump);
	else if (on_floor_ && wished_acceleration_ > 0.0f && Seconds(now - last_step_sound_time_) > 0.4f)
	{
		map.PlayMonsterLinkedSound(own_id, c_sound_step);
		last_step_sound_time_ = now;
	}

	UpdateWeapon(map, own_id, now, dt);
	UpdateWeaponAnimation(now);
}

void Player::UpdateWeapon(Map& map, const uint16_t own_id, const Time now, const float dt)
{
	bool switched = false;
	// Three passes let one tick go from Ready to Switching and then take one switching step;
	// switched limits that to one step per tick.
	for (int pass = 0; pass < 3; ++pass)
	{
		if (weapon_state_ == WeaponState::Ready)
		{
			if (wanted_weapon_ != current_weapon_)
			{
				weapon_state_ = WeaponState::Switching;
				continue;
			}
			TryShoot(map, own_id, now);
			return;
		}
		if (weapon_state_ == WeaponState::Firing)
		{
			const WeaponDescription* weapon = Weapon(current_weapon_);
			// reload_time is in 1/128 s, so 64 gives 0.5 s.
			const float reload = weapon == nullptr ? 0.0f : float(weapon->reload_time) / 128.0f;
			if (Seconds(now - last_shot_time_) >= reload)
			{
				weapon_state_ = WeaponState::Ready;
				// A reloaded weapon can fire again in the same tick; a pending switch starts on
				// the next tick.
				TryShoot(map, own_id, now);
			}
			return;
		}

		// Switching: lower the current weapon, take the wanted one, raise it.
		if (switched)
			return;
		switched = true;
		const float f = dt * c_weapon_switch_speed;
		if (wanted_weapon_ == current_weapon_)
		{
			weapon_switch_stage_ = std::min(1.0f, weapon_switch_stage_ + f);
			if (weapon_switch_stage_ >= 1.0f)
				weapon_state_ = WeaponState::Ready;
		}
		else
		{
			weapon_switch_stage_ = std::max(0.0f, weapon_switch_stage_ - f);
			// The weapon changes at the bottom of the switch; later ticks raise the new one to
			// stage 1 and make it Ready.
			if (weapon_switch_stage_ <= 0.0f)
				current_weapon_ = wanted_weapon_;
		}
	}
}

void Player::TryShoot(Map& map, const uint16_t own_id, const Time now)
{
	// Weapon 0 fires without ammo.
	if (!shoot_pressed_ || (current_weapon_ != 0 && ammo_[current_weapon_] == 0))
		return;
	const WeaponDescription* weapon = Weapon(current_weapon_);
	if (weapon == nullptr)
		return;

	// The mine weapon plants a mine at the player's position instead of firing rockets.
	if (current_weapon_ == c_mine_weapon)
		map.PlantMine(own_id, position_, now);
	else
		Shoot(map, own_id, now);

	map.PlayMonsterLinkedSound(own_id, uint8_t(c_sound_weapon_fire_base + current_weapon_));
	if (current_weapon_ != 0)
		--ammo_[current_weapon_];
	weapon_state_ = WeaponState::Firing;
	last_shot_time_ = now;
}

void Player::Shoot(Map& map, const uint16_t own_id, const Time now)
{
	// The shown caller, TryShoot, returns before calling this when Weapon is null.
	const WeaponDescription& weapon = *Weapon(current_weapon_);
	// The unturned view looks along +y.
	const Vec3 view_direction = RotateByView(Vec3(0.0f, 1.0f, 0.0f), view_pitch_, view_yaw_);
	const Vec3 offset(0.0625f, 0.0f, -float(weapon.y_shift) / 2048.0f);
	// Muzzle position: 0.75 above the player's position, 0.0625 along x and y_shift/2048 down, all
	// turned with the view.
	const Vec3 origin = position_ + Vec3(0.0f, 0.0f, 0.75f) + RotateByView(offset, view_pitch_, view_yaw_);

	for (int32_t i = 0; i < weapon.shots_per_fire; ++i)
	{
		Vec3 direction = view_direction;
		if (weapon.shots_per_fire > 1 && random_ != nullptr)
		{
			// Multi-shot weapons scatter each shot by a random point within radius 1/24 and then
			// renormalize; single shots go exactly along the view.
			direction += random_->RandPointInSphere(1.0f / 24.0f);
			if (!direction.NormalizeSafe())
				direction = view_direction;
		}
		map.Shoot(own_id, weapon.rocket_type, origin, direction, now);
	}
	if (current_weapon_ == c_recoil_weapon)
	{
		// The recoil weapon pushes the player horizontally by 10 units/s, opposite the view.
		velocity_.x -= 10.0f * view_direction.x;
		velocity_.y -= 10.0f * view_direction.y;
	}
}

void Player::UpdateWeaponAnimation(const Time now)
{
	if (weapon_state_ == WeaponState::Firing)
	{
		const uint32_t frame = FramesSince(now, last_shot_time_, 30.0f);
		if (frame < WeaponAnimationFramesCount(c_weapon_animation_firing))
		{
			weapon_animation_ = c_weapon_animation_firing;
			weapon_animation_frame_ = frame;
			return;
		}
		// While the state is still Firing after the firing frames, the idle start is reset on
		// every tick, so idle holds frame 0 until the weapon is Ready.
		weapon_animation_start_ = now;
		weapon_animation_ = c_weapon_animation_idle;
		weapon_animation_frame_ = 0;
		return;
	}
	weapon_animation_ = c_weapon_animation_idle;
	// 30 frames per second, wrapped to the length of the idle animation.
	weapon_animation_frame_ = WrapFrame(FramesSince(now, weapon_animation_start_, 30.0f), WeaponAnimationFramesCount(c_weapon_animation_idle));
}

void Player::Hit(
	const int32_t damage, const Vec2& direction, uint16_t, Map& map, const uint16_t own_id, const Time now)
{
	if (!IsAlive())
		return;

	// Armor absorbs up to its own amount, and a quarter of the absorbed part still hurts: damage
	// 40 against armor 30 absorbs 30 and costs 10 + 7 = 17 health, leaving armor 0.
	const int32_t absorbed = std::clamp(std::min(damage, armor_), 0, std::max(armor_, 0));
	const int32_t loss = god_mode_ ? 0 : damage - absorbed + absorbed / 4;
	if (!god_mode_)
	{
		health_ -= loss;
		armor_ -= absorbed;
	}

	// God mode skips the loss but keeps the sounds, the knockback and the death check.
	if (health_ <= 0)
	{
		life_state_ = LifeState::Dying;
		dying_start_ = now;
		map.PlayMonsterSound(own_id, c_monster_sound_death);
	}
	else if (Seconds(now - last_pain_sound_time_) >= 0.5f)
	{
		// Pain sounds are at least 0.5 s apart; each plays either pain sound 0 or the next id, at
		// random.
		last_pain_sound_time_ = now;
		map.PlayMonsterSound(own_id, uint8_t(c_monster_sound_pain0 + (random_ != nullptr && random_->RandBool() ? 1 : 0)));
	}

	if (direction.SquareLength() > 0.0f)
	{
		Vec2 d = direction;
		d.Normalize();
		// Knockback is damage/12 in the hit direction, with damage capped at 200, so at most about
		// 16.7.
		const Vec2 push = d * (float(std::min(damage, 200)) / 12.0f);
		velocity_.x += push.x;
		velocity_.y += push.y;
	}
	// The blend intensity is loss × 5 + 25, capped at 255; a loss of 17 gives 110.
	if (loss > 0)
		QueueBlend(c_pain_blend_color, uint8_t(std::min(255, loss * 5 + 25)));
}

void Player::HearNoise(const Vec3&, Map&, uint16_t, Time) {}

void Player::ClampSpeed(const Vec3& collision_normal)
{
	// Removes only the part of the velocity that points into the surface; dividing by n2 lets the
	// normal have any length.
	const float d = Dot(collision_normal, velocity_);
	const float n2 = collision_normal.SquareLength();
	if (d < 0.0f && n2 > 0.0f)
		velocity_ -= collision_normal * (d / n2);
}

void Player::SetOnFloor(const bool on_floor)
{
	on_floor_ = on_floor;
	// Landing zeroes the fall so that gravity does not build up while the player stands.
	if (on_floor && velocity_.z < 0.0f)
		velocity_.z = 0.0f;
}

void Player::Teleport(const Vec3& position, const float angle)
{
	teleported_ = true;
	position_ = position;
	angle_ = NormalizeAngle(angle);
	// Speed is dropped, so no momentum carries through the teleport.
	velocity_ = Vec3();
}

bool Player::IsFullyDead() const
{
	return life_state_ == LifeState::Dead;
}

uint8_t Player::GetColor() const
{
	return uint8_t(color_);
}

bool Player::IsInvisible() const
{
	// A dead body is always drawn visible.
	return invisible_ && life_state_ != LifeState::Dead;
}

void Player::BuildMonsterStateMessage(Messages::MonsterState& message) const
{
	message.position = PositionToMessagePosition(position_);
	message.angle = AngleToMessageAngle(angle_);
	message.monster_type = 0;
	message.body_parts_mask = GetBodyPartsMask();
	message.animation = uint16_t(animation_);
	message.animation_frame = uint16_t(animation_frame_);
	// The invisible flag follows invisibility_shown_, so it blinks near the end of invisibility.
	message.flags = uint8_t(
		(life_state_ == LifeState::Dead ? Messages::MonsterState::c_flag_dead : 0) |
		(invisibility_shown_ ? Messages::MonsterState::c_flag_invisible : 0) |
		((uint32_t(color_) & Messages::MonsterState::c_color_mask) << Messages::MonsterState::c_color_shift));
}

} // namespace Varkhold
