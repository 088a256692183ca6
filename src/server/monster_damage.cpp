/*
 * Applies damage to a monster and chooses between pain, a death animation and being torn apart,
 * spawning lost body parts and a backpack as needed. Hit retargets the monster on its attacker and
 * subtracts the damage unless the type is immune to that attacker. It then calls Die or TryPain.
 * Die and TryPain both set ai_state_, the animation and its start time, and play a sound.
 * LoseBodyPart clears the flag of a part, and SpawnBodyPart places that part in the map.
 */
#include "server/monster.h"

#include "common/long_rand.h"
#include "common/math_utils.h"
#include "server/map.h"

#include <algorithm>
#include <array>
#include <cmath>

// Wounds, lost body parts, death and what the dead leave behind.

namespace Varkhold
{

namespace
{

constexpr int32_t c_gib_health = -19; // below this the body is torn apart
constexpr uint8_t c_torn_body_particle = 77;
constexpr uint8_t c_part_right = 0; // body part B
constexpr uint8_t c_part_left = 1;  // body part A
constexpr uint8_t c_part_head = 2;  // body part C
constexpr float c_side_part_offset = 0.2f;

// Bosses: hurt only by the world (9, 18, 19) or not at all (20); they die in pieces and leave the keys.
bool IsBoss(const uint8_t type)
{
	return type == 9 || type == 18 || type == 19 || type == 20;
}

bool TakesDamage(const uint8_t type, const uint16_t opponent_id)
{
	if (type == 20)
		return false;
	if (type == 9 || type == 18 || type == 19)
		return opponent_id == 0;
	return true;
}

} // namespace

void Monster::Hit(
	const int32_t damage, const Vec2&, const uint16_t opponent_id, Map& map, const uint16_t own_id, const Time now)
{
	// A dying or dead monster ignores further hits, so Hit never calls Die twice for one monster.
	if (ai_state_ == AiState::DeathAnimation || ai_state_ == AiState::Dead)
		return;

	// Self-damage, and attackers missing from the monsters table, leave the target unchanged.
	if (opponent_id != own_id)
	{
		const Map::MonstersTable& actors = map.GetMonsters();
		if (const auto it = actors.find(opponent_id); it != actors.end())
		{
			SetTarget(opponent_id, it->second);
			target_position_ = it->second->Position();
			has_target_position_ = true;
		}
	}

	// Computed in 64 bits and clamped, so extreme health or damage values stay within int32.
	if (TakesDamage(monster_id_, opponent_id))
		health_ = int32_t(std::clamp<int64_t>(int64_t(health_) - damage, INT32_MIN, INT32_MAX));

	// Immune types still go through this check and can still flinch through TryPain.
	if (health_ < 1)
		Die(ChooseDeathAnimation(), map, own_id, now);
	else if (ai_state_ != AiState::PainShock && ai_state_ != AiState::MeleeAttack)
		TryPain(damage, map, own_id, now);
}

int32_t Monster::ChooseDeathAnimation()
{
	const int32_t first = FindAnimation(AnimationId::c_death0), second = FindAnimation(AnimationId::c_death1);
	if (first >= 0 && second >= 0)
		return random_->RandBool() ? second : first;
	// -1 when the model has neither death animation.
	return first >= 0 ? first : second;
}

void Monster::Die(const int32_t death_animation, Map& map, const uint16_t own_id, const Time now)
{
	// A monster is torn apart when it has no death animation, is a boss, or is at -20 health or
	// less; for example, 5 health and 30 damage leave -25.
	if (death_animation < 0 || IsBoss(monster_id_) || health_ < c_gib_health)
	{
		ai_state_ = AiState::Dead;
		gibbed_ = true;
		map.AddParticleEffect(BodyMiddle(), c_torn_body_particle);
		SpawnBodyPart(c_part_head, map);
	}
	else
	{
		if (random_->RandBool())
		{
			body_part_c_ = false;
			SpawnBodyPart(c_part_head, map);
		}
		ai_state_ = AiState::DeathAnimation;
		SetAnimation(death_animation);
	}
	current_animation_start_time_ = now;
	map.PlayMonsterSound(own_id, c_sound_death);
	// Reached in both branches; types with nothing to drop return early inside DropBackpack.
	DropBackpack(map);
}

void Monster::TryPain(const int32_t damage, Map& map, const uint16_t own_id, const Time now)
{
	const int32_t life = Stats().life;
	if (life <= 0)
		return;
	// The chance is damage × 3, clamped to 0..life and passed together with life; for life 100,
	// damage 10 passes 30 and 100, and damage 40 or more passes 100 and 100.
	const int64_t chance = std::clamp<int64_t>(int64_t(damage) * 3, 0, life);
	if (!random_->RandBool(uint32_t(chance), uint32_t(life)))
		return;

	struct Candidate
	{
		int32_t index;
		int32_t id;
	};
	std::array<Candidate, 4> candidates;
	uint32_t count = 0;
	const auto add = [&](bool allowed, int32_t id)
	{
		if (!allowed)
			return;
		if (const int32_t index = FindAnimation(id); index >= 0)
			candidates[count++] = {index, id};
	};
	if (const int32_t pain = FindAnimation({AnimationId::c_pain0, AnimationId::c_pain1}); pain >= 0)
		candidates[count++] = {pain, AnimationId::c_pain0};
	add(body_part_a_, AnimationId::c_pain_lose_a);
	add(body_part_b_, AnimationId::c_pain_lose_b);
	add(body_part_c_, AnimationId::c_pain_lose_c);
	if (count == 0)
		return;

	// One generic pain plus up to three part losses fill the four slots.
	const Candidate& chosen = candidates[random_->Rand() % count];
	LoseBodyPart(chosen.id, map);
	ai_state_ = AiState::PainShock;
	SetAnimation(chosen.index);
	current_animation_start_time_ = now;
	map.PlayMonsterSound(own_id, c_sound_pain);
}

void Monster::LoseBodyPart(const int32_t pain_animation_id, Map& map)
{
	switch (pain_animation_id)
	{
	case AnimationId::c_pain_lose_a:
		body_part_a_ = false;
		SpawnBodyPart(c_part_left, map);
		break;
	case AnimationId::c_pain_lose_b:
		body_part_b_ = false;
		SpawnBodyPart(c_part_right, map);
		break;
	case AnimationId::c_pain_lose_c:
		body_part_c_ = false;
		SpawnBodyPart(c_part_head, map);
		break;
	default:
		break;
	}
}

void Monster::SpawnBodyPart(const uint8_t part, Map& map) const
{
	const Vec2 z_range = GetZMinMax();
	Vec3 position = position_;
	if (part == c_part_head)
		position.z += z_range.y;
	else
	{
		// Part A (left) is placed a quarter turn counter-clockwise from the facing and part B a
		// quarter turn clockwise, each 0.2 from the centre.
		const float side = angle_ + (part == c_part_left ? 0.5f : -0.5f) * c_pi;
		position.x += std::cos(side) * c_side_part_offset;
		position.y += std::sin(side) * c_side_part_offset;
		// 35% of the way up the body: with a z range of 0 to 1, height 0.35.
		position.z += 0.65f * z_range.x + 0.35f * z_range.y;
	}
	map.SpawnMonsterBodyPart(monster_id_, part, position, angle_);
}

void Monster::DropBackpack(Map& map) const
{
	auto backpack = std::make_unique<Map::Backpack>();
	// Bosses leave all three keys, types 3 and 6 leave ammo for weapon 1, and type 7 leaves ammo
	// for weapon 5; other types leave nothing, and the allocated backpack is released on return.
	if (IsBoss(monster_id_))
		backpack->red_key = backpack->green_key = backpack->blue_key = 1;
	else if (monster_id_ == 3 || monster_id_ == 6)
		backpack->ammo[1] = 5;
	else if (monster_id_ == 7)
		backpack->ammo[5] = 3;
	else
		return;
	if (!IsBoss(monster_id_))
		backpack->armor = 2;
	backpack->pos = BodyMiddle();
	map.AddBackpack(std::move(backpack));
}

Vec3 Monster::BodyMiddle() const
{
	const Vec2 z_range = GetZMinMax();
	return position_ + Vec3(0.0f, 0.0f, 0.5f * (z_range.x + z_range.y));
}

} // namespace Varkhold
