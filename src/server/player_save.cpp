/*
 * Writes a player's part of a save after MonsterBase's part, and rebuilds a player from that data.
 * The loading constructor reads the fields in exactly the order Save writes them. It forces enum
 * and weapon values back into range so the object stays usable, and records whether they were in
 * range. Each HasSoundRestored check then tests one group of values against the ranges the game
 * keeps, and the result is folded into restored_ok_, which the map uses to decide whether to
 * accept the save.
 */
#include "server/player.h"

#include "common/save_stream.h"
#include "server/restore_checks.h"

#include <algorithm>
#include <cmath>

// A player's part of a save, and the checks of a restored one.

namespace Varkhold
{

// Any field added here must be added to Save at the same position; the two sequences have no tags
// to realign them.
Player::Player(GameResourcesConstPtr resources, LoadStream& load_stream)
	: MonsterBase(std::move(resources), 0, load_stream)
{
	load_stream.ReadTime(animation_start_);
	load_stream.ReadVec3(velocity_);
	load_stream.ReadBool(on_floor_);
	load_stream.ReadBool(noclip_);
	load_stream.ReadBool(god_mode_);
	load_stream.ReadBool(teleported_);
	for (uint32_t i = 0; i < c_weapon_count; ++i)
	{
		load_stream.ReadU8(ammo_[i]);
		// Ownership is stored as a bool, so any non-zero table entry saves as owned and loads back
		// as 1.
		bool owned = false;
		load_stream.ReadBool(owned);
		weapons_[i] = owned ? 1 : 0;
	}
	load_stream.ReadI32(armor_);
	load_stream.ReadBool(red_key_);
	load_stream.ReadBool(green_key_);
	load_stream.ReadBool(blue_key_);
	load_stream.ReadFloat(wished_acceleration_);
	load_stream.ReadFloat(wished_move_direction_);
	load_stream.ReadBool(jump_pressed_);
	uint32_t life_state = 0, weapon_state = 0;
	load_stream.ReadU32(life_state);
	// A stored value of 5 becomes Dead here, and because states_ok also tests the raw value, the
	// restore is refused.
	life_state_ = life_state <= uint32_t(LifeState::Dead) ? LifeState(life_state) : LifeState::Dead;
	load_stream.ReadTime(dying_start_);
	load_stream.ReadU32(weapon_state);
	weapon_state_ = weapon_state <= uint32_t(WeaponState::Switching) ? WeaponState(weapon_state) : WeaponState::Switching;
	load_stream.ReadFloat(view_pitch_);
	load_stream.ReadFloat(view_yaw_);
	load_stream.ReadBool(shoot_pressed_);
	load_stream.ReadTime(last_shot_time_);
	load_stream.ReadU32(current_weapon_);
	load_stream.ReadU32(wanted_weapon_);
	// Weapon numbers index the tables above: out of range, the save is refused (and the values kept in range meanwhile).
	const bool states_ok = life_state <= uint32_t(LifeState::Dead) && weapon_state <= uint32_t(WeaponState::Switching) &&
		current_weapon_ < c_weapon_count && wanted_weapon_ < c_weapon_count;
	current_weapon_ = std::min(current_weapon_, c_weapon_count - 1);
	wanted_weapon_ = std::min(wanted_weapon_, c_weapon_count - 1);
	load_stream.ReadFloat(weapon_switch_stage_);
	load_stream.ReadU32(weapon_animation_);
	load_stream.ReadU32(weapon_animation_frame_);
	load_stream.ReadTime(weapon_animation_start_);
	load_stream.ReadTime(invisibility_start_);
	load_stream.ReadBool(invisible_);
	load_stream.ReadBool(invisibility_shown_);
	load_stream.ReadTime(last_pain_sound_time_);
	load_stream.ReadTime(last_step_sound_time_);

	// restored_ok_ already holds the result of the MonsterBase read; this can only clear it, never
	// set it.
	restored_ok_ = restored_ok_ && states_ok && HasSoundRestoredState();
}

bool Player::HasSoundRestoredState() const
{
	return HasSoundRestoredHealth() && HasSoundRestoredMovement() && HasSoundRestoredWeapons();
}

bool Player::HasSoundRestoredHealth() const
{
	// Health only grows by pickups (up to c_max_health) and the god mode cheat, and a
	// player whose health falls to 0 starts dying; a new player has the description's.
	const MonsterDescription* description = Description();
	// Without a description the starting life counts as 0. With life 100 the range is 1..200; with
	// life 300 it is 1..300; with 0 an alive player may also have health 0.
	const int32_t initial = description == nullptr ? 0 : description->life;
	const int32_t most = std::max(c_max_health, initial);
	// A dying or dead player has only an upper bound, so negative health is accepted.
	const bool health_ok = life_state_ == LifeState::Alive ? health_ >= std::min(initial, 1) && health_ <= most
														   : health_ <= most;
	return health_ok && armor_ >= 0 && armor_ <= c_max_armor;
}

bool Player::HasSoundRestoredMovement() const
{
	// Each step brings the walking speed down to 15; recoil and the pushes of hits add
	// to it between steps, but never this much.
	constexpr float c_max_saved_horizontal_speed = 4096.0f;
	// Because IsInRange fails on NaN, a NaN in any of these fields rejects the restore.
	return IsFinite(velocity_) && velocity_.xy().Length() <= c_max_saved_horizontal_speed &&
		IsInRange(velocity_.z, -c_max_vertical_speed, c_max_vertical_speed) &&
		IsInRange(wished_acceleration_, 0.0f, 1.0f) && IsNormalizedAngle(angle_) &&
		IsNormalizedAngle(wished_move_direction_) && IsNormalizedAngle(view_pitch_) && IsNormalizedAngle(view_yaw_);
}

bool Player::HasSoundRestoredWeapons() const
{
	// Every slot is checked, owned or not, against its weapon's maximum.
	for (uint32_t i = 0; i < c_weapon_count; ++i)
		if (ammo_[i] > MaxAmmo(i))
			return false;
	// weapon_animation_ is unsigned, so this admits only idle (0) and firing (1).
	return IsInRange(weapon_switch_stage_, 0.0f, 1.0f) && weapon_animation_ <= c_weapon_animation_firing;
}

void Player::Save(SaveStream& save_stream)
{
	// The base part comes first because the loading constructor reads it in the base initialiser
	// before any Player field.
	MonsterBase::Save(save_stream);
	save_stream.WriteTime(animation_start_);
	save_stream.WriteVec3(velocity_);
	save_stream.WriteBool(on_floor_);
	save_stream.WriteBool(noclip_);
	save_stream.WriteBool(god_mode_);
	save_stream.WriteBool(teleported_);
	for (uint32_t i = 0; i < c_weapon_count; ++i)
	{
		save_stream.WriteU8(ammo_[i]);
		save_stream.WriteBool(weapons_[i] != 0);
	}
	save_stream.WriteI32(armor_);
	save_stream.WriteBool(red_key_);
	save_stream.WriteBool(green_key_);
	save_stream.WriteBool(blue_key_);
	save_stream.WriteFloat(wished_acceleration_);
	save_stream.WriteFloat(wished_move_direction_);
	save_stream.WriteBool(jump_pressed_);
	save_stream.WriteU32(uint32_t(life_state_));
	save_stream.WriteTime(dying_start_);
	save_stream.WriteU32(uint32_t(weapon_state_));
	save_stream.WriteFloat(view_pitch_);
	save_stream.WriteFloat(view_yaw_);
	save_stream.WriteBool(shoot_pressed_);
	save_stream.WriteTime(last_shot_time_);
	save_stream.WriteU32(current_weapon_);
	save_stream.WriteU32(wanted_weapon_);
	save_stream.WriteFloat(weapon_switch_stage_);
	save_stream.WriteU32(weapon_animation_);
	save_stream.WriteU32(weapon_animation_frame_);
	save_stream.WriteTime(weapon_animation_start_);
	save_stream.WriteTime(invisibility_start_);
	save_stream.WriteBool(invisible_);
	save_stream.WriteBool(invisibility_shown_);
	save_stream.WriteTime(last_pain_sound_time_);
	save_stream.WriteTime(last_step_sound_time_);
}


} // namespace Varkhold
