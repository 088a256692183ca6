#pragma once

#include "client/map_state.h"
#include "client/view_clip_planes.h"
#include "common/mat.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Varkhold
{

struct MapData;

// Routines both map drawers use alike, so that both renderers sort, animate,
// shade and cull in the same way.

// Farthest first.
void SortSpriteEffectsByDistance(
	const MapState::SpriteEffects& effects,
	const Vec3& camera_position,
	std::vector<const MapState::SpriteEffect*>& out);

// Added to the sprite frame clock so that equal objects placed apart do not
// animate in step.
inline int64_t GetPositionHash(float x, float y, float angle)
{
	return int64_t(std::trunc(13.0f * x + 19.0f * y + 29.0f * angle));
}

// For records with pos and angle members, such as MapState::StaticModel.
template <typename T>
int64_t GetPositionHash(const T& object)
{
	return GetPositionHash(object.pos.x, object.pos.y, object.angle);
}

// The light that casts the object's shadow, hanging at height 4; false when
// none is nearer than 2.5 units.
bool FindNearestLightPos(
	const Vec2& object_position,
	const MapData& map_data,
	const MapState& map_state,
	bool include_dynamic_lights,
	Vec3& out_light_pos);

struct BoundingBox
{
	Vec3 min;
	Vec3 max;
};

// Conservative: a box that no single plane excludes counts as visible.
bool BBoxIsOutsideView(const ViewClipPlanes& clip_planes, const BoundingBox& bbox, const Mat4& model_matrix);

// A flat world box at the object's own floor that holds every shadow the
// light of FindNearestLightPos can make the object cast, whatever its angle,
// so that the drawers can skip the light search for shadows out of sight.
// False when the object reaches so near the light's height that no such box
// is known; then it must be treated as visible.
bool GetShadowBounds(const BoundingBox& frame_box, const Vec3& position, BoundingBox& out);

} // namespace Varkhold
