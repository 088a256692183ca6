#pragma once

#include "common/time.h"
#include "common/vec.h"
#include "net/messages.h"
#include "resources/game_resources.h"
#include "server/movement_restriction.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace Varkhold
{

class Map;
class LoadStream;
class SaveStream;

// Animation ids of the monster models.
namespace AnimationId
{
constexpr int32_t c_walk = 0;
constexpr int32_t c_idle0 = 2;
constexpr int32_t c_idle1 = 3;
constexpr int32_t c_idle_variant = 4;
constexpr int32_t c_remote_attack = 5;
constexpr int32_t c_melee_a = 6;
constexpr int32_t c_melee_b = 7;
constexpr int32_t c_melee_c = 8;
constexpr int32_t c_pain0 = 9;
constexpr int32_t c_pain1 = 10;
constexpr int32_t c_pain_lose_b = 11;
constexpr int32_t c_pain_lose_a = 12;
constexpr int32_t c_pain_lose_c = 13;
constexpr int32_t c_player_dying = 14;
constexpr int32_t c_victory = 15;
constexpr int32_t c_death0 = 16;
constexpr int32_t c_death1 = 17;
} // namespace AnimationId

// Every actor of the server map: monsters and players.
class MonsterBase
{
public:
	static constexpr float c_player_radius = 0.234375f;
	static constexpr float c_min_body_height = 0.9f;
	// Falling and rising speeds of every actor stay within this.
	static constexpr float c_max_vertical_speed = 5.0f;

	MonsterBase(GameResourcesConstPtr resources, uint8_t monster_id, const Vec3& position, float angle);
	// Restores the saved base; IsRestoredOk() tells whether the saved values were sound.
	MonsterBase(GameResourcesConstPtr resources, uint8_t monster_id, LoadStream& load_stream);
	virtual ~MonsterBase() = default;

	virtual void Save(SaveStream& save_stream);
	virtual void Tick(Map& map, uint16_t own_id, Time now, Time step) = 0;
	// Opponent id 0 is the world (crushing, damage zones).
	virtual void Hit(int32_t damage, const Vec2& direction, uint16_t opponent_id, Map& map, uint16_t own_id, Time now) = 0;
	virtual void HearNoise(const Vec3& point, Map& map, uint16_t own_id, Time now) = 0;
	virtual void ClampSpeed(const Vec3& collision_normal) = 0;
	virtual void SetOnFloor(bool on_floor) = 0;
	virtual void Teleport(const Vec3& position, float angle) = 0;
	virtual bool IsFullyDead() const = 0;
	virtual uint8_t GetColor() const = 0;
	virtual bool IsInvisible() const = 0;
	// Fills the body from the monster type on; the caller writes the message and monster ids.
	virtual void BuildMonsterStateMessage(Messages::MonsterState& message) const = 0;

	const Vec3& Position() const { return position_; }
	void SetPosition(const Vec3& position) { position_ = position; }
	float Angle() const { return angle_; }
	int32_t Health() const { return health_; }
	uint8_t MonsterId() const { return monster_id_; }
	bool IsRestoredOk() const { return restored_ok_; }

	const MovementRestriction& GetMovementRestriction() const { return movement_restriction_; }
	void SetMovementRestriction(const MovementRestriction& restriction) { movement_restriction_ = restriction; }

	// Bottom and top of the body above the position.
	Vec2 GetZMinMax() const;
	// The body as a cylinder for collisions with the map and other actors.
	float GetCollisionRadius() const;
	float GetCollisionHeight() const;

	bool TestShot(const Vec3& origin, const Vec3& direction, Vec3& out_hit) const;
	uint8_t GetBodyPartsMask() const;

	// List index of the first animation with that id, -1 when none.
	int32_t FindAnimation(int32_t id) const;
	// The first present id of the list.
	int32_t FindAnimation(std::initializer_list<int32_t> ids) const;
	// -1 when the actor has no melee animation left.
	int32_t ChooseMeleeAnimation(class LongRand& random) const;

protected:
	const MonsterDescription* Description() const;
	const Model* BodyModel() const;
	uint32_t AnimationFramesCount(uint32_t animation) const;
	// Frame numbers taken modulo a count that may be 0 (broken models): frame 0 then.
	static uint32_t WrapFrame(uint64_t frame, uint32_t frames_count);

	GameResourcesConstPtr resources_;
	uint8_t monster_id_ = 0;
	bool body_part_a_ = true;
	bool body_part_b_ = true;
	bool body_part_c_ = true;
	bool gibbed_ = false;
	Vec3 position_;
	float angle_ = 0.0f;
	int32_t color_ = 0;
	int32_t health_ = 0;
	uint32_t animation_ = 0;
	uint32_t animation_frame_ = 0;
	MovementRestriction movement_restriction_;
	// Cleared by a restore that read values no game can produce.
	bool restored_ok_ = true;
};

// Saves are outside input: positions and speeds that are not numbers are refused.
inline bool IsFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

using MonsterBasePtr = std::shared_ptr<MonsterBase>;

} // namespace Varkhold
