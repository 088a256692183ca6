#pragma once

#include "resources/map_data.h"
#include "server/monster_base.h"

#include <memory>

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

	Monster(const MapData::Monster& placement, float z, GameResourcesConstPtr resources,
		std::shared_ptr<LongRand> random, Time map_start_time);
	Monster(uint8_t monster_id, GameResourcesConstPtr resources, std::shared_ptr<LongRand> random, LoadStream& load_stream);

	AiState GetAiState() const { return ai_state_; }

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
	// The monster's mind (targets, walking, attacks, pain); runs after gravity.
	void TickBehaviour(Map& map, uint16_t own_id, Time now, float dt);
	void UpdateAnimationFrame(Time now);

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
