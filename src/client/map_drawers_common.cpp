#include "client/map_drawers_common.h"

#include "resources/map_data.h"

#include <algorithm>
#include <limits>

namespace Varkhold
{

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

	if (!(best_square_distance < 2.5f * 2.5f))
		return false;
	out_light_pos = Vec3(best_position, 4.0f);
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

} // namespace Varkhold
