/*
 * Holds the state and answers the queries shared by every actor: its type, position, facing,
 * health, current animation and which of three body parts remain. Resources are looked up by
 * monster_id_, and each lookup handles an id outside the description or model lists by returning
 * null, 0 or -1, so callers fall back to defaults. Save and the loading constructor write and read
 * the same fields in the same order. The loader then checks the values it read and stores the
 * verdict in restored_ok_.
 */
#include "server/monster_base.h"

#include "common/long_rand.h"
#include "common/math_utils.h"
#include "common/save_stream.h"
#include "server/collision_geometry.h"
#include "server/restore_checks.h"

#include <algorithm>

namespace Varkhold
{

MonsterBase::MonsterBase(GameResourcesConstPtr resources, const uint8_t monster_id, const Vec3& position, const float angle)
	: resources_(std::move(resources)), monster_id_(monster_id), position_(position), angle_(NormalizeAngle(angle))
{
	// An unknown type keeps health 0.
	if (const MonsterDescription* description = Description())
		health_ = description->life;
}

MonsterBase::MonsterBase(GameResourcesConstPtr resources, const uint8_t monster_id, LoadStream& load_stream)
	: resources_(std::move(resources)), monster_id_(monster_id)
{
	// This order must match Save exactly; a change to one must be made to the other.
	load_stream.ReadBool(body_part_a_);
	load_stream.ReadBool(body_part_b_);
	load_stream.ReadBool(body_part_c_);
	load_stream.ReadBool(gibbed_);
	load_stream.ReadVec3(position_);
	load_stream.ReadFloat(angle_);
	load_stream.ReadI32(health_);
	load_stream.ReadU32(animation_);
	load_stream.ReadU32(animation_frame_);

	// A model without animations plays animation 0 (of no frames).
	const Model* model = BodyModel();
	const size_t animations_count = model == nullptr ? 0 : model->animations.size();
	const bool animation_ok = animation_ < std::max<size_t>(animations_count, 1);
	// Rejects, for example, animation 3 for a model with 2 animations, a position outside the
	// world or a non-finite angle.
	restored_ok_ = animation_ok && IsWorldPosition(position_) && std::isfinite(angle_);
}

void MonsterBase::Save(SaveStream& save_stream)
{
	save_stream.WriteBool(body_part_a_);
	save_stream.WriteBool(body_part_b_);
	save_stream.WriteBool(body_part_c_);
	save_stream.WriteBool(gibbed_);
	save_stream.WriteVec3(position_);
	save_stream.WriteFloat(angle_);
	save_stream.WriteI32(health_);
	save_stream.WriteU32(animation_);
	save_stream.WriteU32(animation_frame_);
}

const MonsterDescription* MonsterBase::Description() const
{
	if (monster_id_ >= resources_->monsters_description.size())
		return nullptr;
	return &resources_->monsters_description[monster_id_];
}

const Model* MonsterBase::BodyModel() const
{
	if (monster_id_ >= resources_->monsters_models.size())
		return nullptr;
	return &resources_->monsters_models[monster_id_];
}

uint32_t MonsterBase::AnimationFramesCount(const uint32_t animation) const
{
	const Model* model = BodyModel();
	if (model == nullptr || animation >= model->animations.size())
		return 0;
	return model->animations[animation].frames_count;
}

uint32_t MonsterBase::WrapFrame(const uint64_t frame, const uint32_t frames_count)
{
	// For example, frame 25 of a 10-frame animation gives 5.
	return frames_count == 0 ? 0 : uint32_t(frame % frames_count);
}

Vec2 MonsterBase::GetZMinMax() const
{
	// Id 0, the id Player is built with, gets a fixed body range whatever the model list holds.
	if (monster_id_ == 0)
		return {0.0f, c_min_body_height};
	const Model* model = BodyModel();
	return model == nullptr ? Vec2(0.0f, c_min_body_height) : Vec2(model->z_min, model->z_max);
}

float MonsterBase::GetCollisionRadius() const
{
	if (monster_id_ == 0)
		return c_player_radius;
	const MonsterDescription* description = Description();
	return description == nullptr ? c_player_radius : description->radius;
}

float MonsterBase::GetCollisionHeight() const
{
	const Model* model = monster_id_ == 0 ? nullptr : BodyModel();
	// Never lower than c_min_body_height, even for a model with a shorter body.
	return model != nullptr && model->z_max > c_min_body_height ? model->z_max : c_min_body_height;
}

bool MonsterBase::TestShot(const Vec3& origin, const Vec3& direction, Vec3& out_hit) const
{
	// Actors with no health left are not hit by shots.
	if (health_ <= 0)
		return false;
	const MonsterDescription* description = Description();
	const Model* model = BodyModel();
	if (description == nullptr || model == nullptr)
		return false;
	return RayIntersectCylinder(
		position_.xy(), description->radius,
		position_.z + model->z_min, position_.z + model->z_max,
		origin, direction, out_hit);
}

uint8_t MonsterBase::GetBodyPartsMask() const
{
	if (gibbed_)
		return 0;
	// Bit 64 marks a whole body; each part sets one bit of its pair (1/2, 4/8, 16/32), telling
	// whether it is present or lost.
	uint8_t mask = 64 | (body_part_a_ ? 1 : 2) | (body_part_b_ ? 4 : 8) | (body_part_c_ ? 16 : 32);
	if (FindAnimation(AnimationId::c_remote_attack) == int32_t(animation_))
	{
		// Muzzle flash around the middle frames of the remote attack.
		const int64_t d = int64_t(animation_frame_) - int64_t(AnimationFramesCount(animation_) / 2) + 2;
		// With 10 frames, d runs from 0 to 4 for frames 3 to 7.
		if (d >= 0 && d <= 4)
			mask |= 128;
	}
	return mask;
}

int32_t MonsterBase::FindAnimation(const int32_t id) const
{
	const Model* model = BodyModel();
	if (model == nullptr)
		return -1;
	// Compares the stored id, not the list position; the first match wins.
	for (size_t i = 0; i < model->animations.size(); ++i)
		if (model->animations[i].id == uint32_t(id))
			return int32_t(i);
	return -1;
}

int32_t MonsterBase::FindAnimation(const std::initializer_list<int32_t> ids) const
{
	for (const int32_t id : ids)
		if (const int32_t index = FindAnimation(id); index >= 0)
			return index;
	return -1;
}

int32_t MonsterBase::ChooseMeleeAnimation(LongRand& random) const
{
	int32_t candidates[3];
	uint32_t count = 0;
	const auto add = [&](bool present, int32_t id)
	{
		if (!present)
			return;
		if (const int32_t index = FindAnimation(id); index >= 0)
			candidates[count++] = index;
	};
	add(body_part_a_, AnimationId::c_melee_a);
	add(body_part_b_, AnimationId::c_melee_b);
	add(body_part_c_, AnimationId::c_melee_c);
	if (count == 0)
		return -1;
	// Each present part that has a melee animation is equally likely; at most three candidates
	// exist, which fits the array.
	return candidates[random.Rand() % count];
}

} // namespace Varkhold
