#pragma once

#include "resources/map_data.h"
#include "server/monster_base.h"

#include <memory>
#include <span>

namespace Varkhold
{

class LongRand;

// A computer-controlled actor.
class Monster final : public MonsterBase
{
public:
	enum class AiState : uint32_t
	{
		Idle = 0,
		MoveToTarget = 1,
		PainShock = 2,
		RemoteAttack = 3,
		MeleeAttack = 4,
		DeathAnimation = 5,
		Dead = 6,
	};

	// Monster sound numbers.
	static constexpr uint8_t c_sound_alert = 0;
	static constexpr uint8_t c_sound_remote_attack = 1;
	static constexpr uint8_t c_sound_melee = 2;
	static constexpr uint8_t c_sound_victory = 3;
	static constexpr uint8_t c_sound_pain = 4;
	static constexpr uint8_t c_sound_death = 6;

	Monster(const MapData::Monster& placement, float z, GameResourcesConstPtr resources,
		std::shared_ptr<LongRand> random, Time map_start_time);
	// Restores a saved monster; IsRestoredOk() tells whether the saved values were sound.
	Monster(uint8_t monster_id, GameResourcesConstPtr resources, std::shared_ptr<LongRand> random, LoadStream& load_stream);

	AiState GetAiState() const { return ai_state_; }
	uint16_t GetTargetId() const { return target_id_; }
	bool HasTargetPosition() const { return has_target_position_; }
	const Vec3& GetTargetPosition() const { return target_position_; }
	// A restored monster finds its target again by the saved id (null: the target is gone).
	void RelinkTarget(const MonsterBasePtr& target);

	// Finds a living player to fight; the result tells whether there is a point to walk to.
	bool FindTarget(Map& map);

	// The points remote attacks start from, in the monster's own frame
	// (x forward, y to its left, z up).
	static std::span<const Vec3> GetShotPoints(uint8_t monster_id);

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
	// What every state of one tick looks at.
	struct TickContext
	{
		Map& map;
		uint16_t own_id;
		Time now;
		float dt;
		int64_t frames; // whole frames since the state start, 20 per second
		uint32_t frames_count; // of the current animation
		bool animation_over;
		MonsterBasePtr target;
		bool target_alive;
		float target_distance; // to the target's body, the largest float when out of sight
	};

	// monster_ai.cpp
	void RefreshTarget(TickContext& context);
	void TickState(TickContext& context);
	void TickIdle(TickContext& context);
	void TickMoveToTarget(TickContext& context);
	void TickPainShock(TickContext& context);
	void TickRemoteAttack(TickContext& context);
	void TickMeleeAttack(TickContext& context);
	void TickDying(const TickContext& context);
	void GoIdle();
	void GoWalking(Map& map);
	// An attack animation has ended: cheer over a dead target, or go on.
	bool TryCelebrateVictory(const TickContext& context);
	void RestartAnimation(const TickContext& context);
	void MoveToTargetPosition(float dt);
	void RotateToTargetPosition(float dt);
	bool CanSeePoint(const Map& map, const Vec3& point) const;
	void DropTarget();
	void SetTarget(uint16_t id, const MonsterBasePtr& target);
	void UpdateAnimationFrame(Time now);
	// Plays the animation with that list index; keeps the current one for -1 (absent).
	void SetAnimation(int32_t animation);
	int32_t IdleAnimation() const;

	// monster_attack.cpp
	bool CanAttackFromRange() const;
	bool TryStartMelee();
	void RemoteAttack(const Vec3& target_position, Map& map, uint16_t own_id, Time now);
	void TryMeleeBlow(TickContext& context);

	// monster_damage.cpp
	int32_t ChooseDeathAnimation();
	void Die(int32_t death_animation, Map& map, uint16_t own_id, Time now);
	void TryPain(int32_t damage, Map& map, uint16_t own_id, Time now);
	void LoseBodyPart(int32_t pain_animation_id, Map& map);
	void SpawnBodyPart(uint8_t part, Map& map) const;
	void DropBackpack(Map& map) const;
	Vec3 BodyMiddle() const;

	const MonsterDescription& Stats() const;
	// The restored numbers lie where the simulation keeps them.
	bool HasSoundRestoredState() const;

	std::shared_ptr<LongRand> random_;
	AiState ai_state_ = AiState::Idle;
	Time current_animation_start_time_;
	float vertical_speed_ = 0.0f;
	bool attack_was_done_ = false;
	uint16_t target_id_ = 0;
	std::weak_ptr<MonsterBase> target_;
	Vec3 target_position_;
	bool has_target_position_ = false;
};

} // namespace Varkhold
