/*
 * Defines the server-side actor for a client: a MonsterBase that adds movement driven by client
 * move messages, weapons with per-weapon ammo, armour, red, green and blue keys, life and weapon
 * states, invisibility and cheat flags. The server passes each client's PlayerMove to
 * ProcessMoveMessage and calls OnMapChange before spawning the player into a new map. After the
 * map's steps, the server builds the spawn, position, state and weapon messages and drains the
 * queued pickups and blends through SendInternalMessages. Save writes the fields, and the loading
 * constructor reads them back and checks them against the limits declared here.
 */
#pragma once

#include "server/monster_base.h"

#include <array>
#include <memory>
#include <vector>

namespace Varkhold
{

class LongRand;
class MessageSender;
struct MapBackpack;

// The actor of one connected client.
class Player final : public MonsterBase
{
public:
	// Size of the ammo_ and weapons_ tables. Weapon numbers index them directly, so any weapon
	// number must be below 8. On load, a current or wanted weapon of 8 or more is clamped to 7 and
	// the restore is refused.
	static constexpr uint32_t c_weapon_count = 8;
	static constexpr uint32_t c_mine_weapon = 6;
	static constexpr uint32_t c_recoil_weapon = 7;
	// Restore limits: armour must lie in 0..200, and health may not exceed the larger of 200 and
	// the description's starting life.
	static constexpr int32_t c_max_armor = 200;
	static constexpr int32_t c_max_health = 200;
	// weapon_animation_ holds one of these two values; a restored value above 1 fails the weapon
	// check.
	static constexpr uint32_t c_weapon_animation_idle = 0;
	static constexpr uint32_t c_weapon_animation_firing = 1;

	// The numbers are written to saves as u32, so renumbering breaks old saves. A stored value
	// above 2 loads as Dead and marks the restore as failed.
	enum class LifeState : uint32_t
	{
		Alive = 0,
		Dying = 1,
		Dead = 2,
	};

	// Saved as u32 like LifeState; a stored value above 2 loads as Switching and fails the
	// restore.
	enum class WeaponState : uint32_t
	{
		Ready = 0,
		Firing = 1, // reloading
		Switching = 2,
	};

	Player(GameResourcesConstPtr resources, Time now);
	Player(GameResourcesConstPtr resources, LoadStream& load_stream);

	void SetRandomGenerator(std::shared_ptr<LongRand> random);
	void ResetActivation();
	void ProcessMoveMessage(const Messages::PlayerMove& message);

	// True when forced or when the player was teleported in this tick.
	bool BuildSpawnMessage(Messages::PlayerSpawn& message, bool force) const;
	void BuildPositionMessage(Messages::PlayerPosition& message) const;
	void BuildPlayerStateMessage(Messages::PlayerState& message) const;
	void BuildWeaponMessage(Messages::PlayerWeapon& message) const;
	// Sends the queued pickups and screen blends unreliably.
	void SendInternalMessages(MessageSender& sender);

	bool TryPickUpItem(uint8_t item_id, Time now);
	bool TryPickUpBackpack(const MapBackpack& backpack);
	// At most once in 2 s for the same procedure.
	bool TryActivateProcedure(int32_t procedure, Time now);

	bool HasRedKey() const { return red_key_; }
	bool HasGreenKey() const { return green_key_; }
	bool HasBlueKey() const { return blue_key_; }
	void GiveRedKey() { red_key_ = true; }
	void GiveGreenKey() { green_key_ = true; }
	void GiveBlueKey() { blue_key_ = true; }

	// Cheats.
	void GiveAllKeys();
	void GiveArmor();
	void GiveAmmo();
	void GiveWeapons();
	void SetGodMode(bool god_mode);
	void SetNoclip(bool noclip);
	bool IsNoclip() const { return noclip_; }

	void OnMapChange();

	bool IsAlive() const { return life_state_ == LifeState::Alive; }
	LifeState GetLifeState() const { return life_state_; }
	const Vec3& Velocity() const { return velocity_; }
	bool IsOnFloor() const { return on_floor_; }
	int32_t Armor() const { return armor_; }
	uint32_t CurrentWeapon() const { return current_weapon_; }
	WeaponState GetWeaponState() const { return weapon_state_; }
	float WeaponSwitchStage() const { return weapon_switch_stage_; }
	// weapon must be below c_weapon_count; neither accessor checks the index.
	uint8_t Ammo(uint32_t weapon) const { return ammo_[weapon]; }
	bool HasWeapon(uint32_t weapon) const { return weapons_[weapon] != 0; }

	// Returns true when the player jumped.
	bool UpdateMovement(float dt);

	// MonsterBase
	void Save(SaveStream& save_stream) override;
	void Tick(Map& map, uint16_t own_id, Time now, Time step) override;
	void Hit(int32_t damage, const Vec2& direction, uint16_t opponent_id, Map& map, uint16_t own_id, Time now) override;
	void HearNoise(const Vec3& point, Map& map, uint16_t own_id, Time now) override;
	void ClampSpeed(const Vec3& collision_normal) override;
	void SetOnFloor(bool on_floor) override;
	void Teleport(const Vec3& position, float angle) override;
	bool IsFullyDead() const override;
	uint8_t GetColor() const override;
	bool IsInvisible() const override;
	void BuildMonsterStateMessage(Messages::MonsterState& message) const override;

private:
	// The restored numbers lie where the simulation keeps them (player_save.cpp).
	bool HasSoundRestoredState() const;
	bool HasSoundRestoredHealth() const;
	bool HasSoundRestoredMovement() const;
	bool HasSoundRestoredWeapons() const;

	void UpdateInvisibility(Time now);
	// False when the tick ends here (dying finished, or dead).
	bool UpdateBodyAnimation(Time now);
	void UpdateWeapon(Map& map, uint16_t own_id, Time now, float dt);
	void TryShoot(Map& map, uint16_t own_id, Time now);
	void Shoot(Map& map, uint16_t own_id, Time now);
	void UpdateWeaponAnimation(Time now);

	const WeaponDescription* Weapon(uint32_t weapon) const;
	uint8_t MaxAmmo(uint32_t weapon) const;
	uint32_t WeaponAnimationFramesCount(uint32_t animation) const;
	void AddAmmo(uint32_t weapon, int32_t amount);
	void QueueBlend(uint8_t color, uint8_t intensity);

	Time animation_start_;
	// Neither saved nor loaded, so a restored player holds an empty pointer until
	// SetRandomGenerator is called.
	std::shared_ptr<LongRand> random_;
	Vec3 velocity_;
	bool on_floor_ = false;
	bool noclip_ = false;
	bool god_mode_ = false;
	bool teleported_ = true;
	std::array<uint8_t, c_weapon_count> ammo_{};
	// Non-zero means owned; the loading constructor stores only 0 or 1.
	std::array<uint8_t, c_weapon_count> weapons_{};
	int32_t armor_ = 0;
	bool red_key_ = false;
	bool green_key_ = false;
	bool blue_key_ = false;
	float wished_acceleration_ = 0.0f;
	float wished_move_direction_ = 0.0f;
	bool jump_pressed_ = false;
	LifeState life_state_ = LifeState::Alive;
	Time dying_start_;
	WeaponState weapon_state_ = WeaponState::Switching;
	float view_pitch_ = 0.0f;
	float view_yaw_ = 0.0f;
	bool shoot_pressed_ = false;
	Time last_shot_time_;
	uint32_t current_weapon_ = 0;
	uint32_t wanted_weapon_ = 0;
	float weapon_switch_stage_ = 0.0f;
	uint32_t weapon_animation_ = 0;
	uint32_t weapon_animation_frame_ = 0;
	Time weapon_animation_start_;
	Time invisibility_start_;
	bool invisible_ = false;
	bool invisibility_shown_ = false;
	Time last_pain_sound_time_;
	Time last_step_sound_time_;
	// These two fields and the pending queues are neither written by Save nor read on load, so
	// after a load they keep their initial values.
	int32_t last_activated_procedure_ = -1;
	Time last_activation_time_;
	std::vector<Messages::PlayerItemPickup> pending_pickups_;
	std::vector<Messages::FullscreenBlendEffectBirth> pending_blends_;
};

using PlayerPtr = std::shared_ptr<Player>;

} // namespace Varkhold
