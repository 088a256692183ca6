#include "client/map_drawers_common.h"

#include "resources/map_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Varkhold
{

namespace
{

// The shadow light hangs at this height and is used up to this far away in the xy plane.
constexpr float c_shadow_light_height = 4.0f;
constexpr float c_shadow_light_max_distance = 2.5f;
// Closer to the light, a shadow stretches without a useful bound.
constexpr float c_shadow_bounds_min_clearance = 0.25f;
// Covers the drawers' small lift of the shadow and rounding.
constexpr float c_shadow_bounds_margin = 0.0625f;

} // namespace

void SortSpriteEffectsByDistance(
	const MapState::SpriteEffects& effects,
	const Vec3& camera_position,
	std::vector<const MapState::SpriteEffect*>& out)
{
	out.clear();
	out.reserve(effects.size());
	for (const MapState::SpriteEffect& effect : effects)
		out.push_back(&effect);

	std::sort(out.begin(), out.end(), [&](const MapState::SpriteEffect* a, const MapState::SpriteEffect* b)
	{
		return (a->pos - camera_position).SquareLength() > (b->pos - camera_position).SquareLength();
	});
}

bool FindNearestLightPos(
	const Vec2& object_position,
	const MapData& map_data,
	const MapState& map_state,
	bool include_dynamic_lights,
	Vec3& out_light_pos)
{
	float best_square_distance = std::numeric_limits<float>::max();
	Vec2 best_position;
	const auto consider = [&](const Vec2& light_position)
	{
		const float square_distance = (light_position - object_position).SquareLength();
		if (square_distance < best_square_distance)
		{
			best_square_distance = square_distance;
			best_position = light_position;
		}
	};

	for (const MapData::Light& light : map_data.lights)
		consider(Vec2(light.x, light.y));

	if (map_data.lights.empty() && !include_dynamic_lights)
		return false;

	if (include_dynamic_lights)
	{
		for (const MapState::LightFlash& flash : map_state.GetLightFlashes())
			consider(flash.pos);
		for (const auto& [id, light] : map_state.GetLightSources())
			consider(light.pos);
	}

	if (!(best_square_distance < c_shadow_light_max_distance * c_shadow_light_max_distance))
		return false;
	out_light_pos = Vec3(best_position, c_shadow_light_height);
	return true;
}

bool BBoxIsOutsideView(const ViewClipPlanes& clip_planes, const BoundingBox& bbox, const Mat4& model_matrix)
{
	Vec3 corners[8];
	for (unsigned i = 0; i < 8; ++i)
	{
		const Vec3 corner(
			(i & 1) != 0 ? bbox.max.x : bbox.min.x,
			(i & 2) != 0 ? bbox.max.y : bbox.min.y,
			(i & 4) != 0 ? bbox.max.z : bbox.min.z);
		corners[i] = corner * model_matrix;
	}

	for (const ViewClipPlane& plane : clip_planes)
	{
		bool any_inside = false;
		for (const Vec3& corner : corners)
			if (Dot(plane.normal, corner) + plane.distance > 0.0f)
			{
				any_inside = true;
				break;
			}
		if (!any_inside)
			return true;
	}
	return false;
}

bool GetShadowBounds(const BoundingBox& frame_box, const Vec3& position, BoundingBox& out)
{
	// In the object's own axes the light is at height h, less than the
	// greatest distance d away in xy. A point p of the box at height z < h
	// lands at L + (p - L) * t with t = h / (h - z), so at most
	// t_max * |p.xy| + |1 - t| * d from the object's axis, t_max * (|p.xy| + d)
	// with t_max at least 1.
	const float h = c_shadow_light_height - position.z;
	const float top = frame_box.max.z;
	if (!(frame_box.min.x <= frame_box.max.x && frame_box.min.y <= frame_box.max.y && frame_box.min.z <= top) ||
		!(h >= c_shadow_bounds_min_clearance && h - top >= c_shadow_bounds_min_clearance))
		return false;

	const float t_max = std::max(1.0f, h / (h - top));
	const float ax = std::max(std::abs(frame_box.min.x), std::abs(frame_box.max.x));
	const float ay = std::max(std::abs(frame_box.min.y), std::abs(frame_box.max.y));
	// The drawers bound the shadow by a rectangle in the object's turned
	// axes: its corners lie within sqrt(2) of that radius.
	const float radius =
		t_max * (std::sqrt(ax * ax + ay * ay) + c_shadow_light_max_distance) * std::sqrt(2.0f) + c_shadow_bounds_margin;
	out.min = Vec3(position.x - radius, position.y - radius, position.z - c_shadow_bounds_margin);
	out.max = Vec3(position.x + radius, position.y + radius, position.z + c_shadow_bounds_margin);
	return true;
}

} // namespace Varkhold
