// Model shadows cast from the nearest light onto the floor each model stands on.

#include "render_soft/map_drawer_soft.h"

#include "client/map_drawers_common.h"
#include "common/math_utils.h"
#include "render_soft/map_drawer_soft_geometry.h"

#include <algorithm>

namespace Varkhold
{

using namespace MapDrawerSoftGeometry;

namespace
{

// Shadows lie this far above the z = 0 plane of model space, just above the floor they fall on.
constexpr float c_shadow_height = 0.02f;

// Projects p from the light onto z = 0; false when p is not below the light.
bool ProjectToGround(const Vec3& light, const Vec3& p, Vec3& out)
{
	// Also false for NaN. With light z = 2 and point z = 1, the factor is −2 / −1 = 2, so the
	// point moves twice as far from the light and reaches z = 0.
	if (!(p.z < light.z))
		return false;
	out = light + (p - light) * (-light.z / (p.z - light.z));
	out.z = c_shadow_height;
	return true;
}

// The light search costs a pass over every light: only shadows that may be
// seen are worth it (a flooded map state must not make each frame slow).
bool ShadowIsOutsideView(const ViewClipPlanes& planes, const Model& model, uint32_t frame, const Vec3& position)
{
	// A missing box or failed bounds counts as possibly visible; DrawModelShadow rejects the bad
	// frame itself.
	if (frame >= model.frames_bounding_boxes.size())
		return false;
	const FrameBoundingBox& box = model.frames_bounding_boxes[frame];
	BoundingBox bounds;
	if (!GetShadowBounds({Vec3(box.min[0], box.min[1], box.min[2]), Vec3(box.max[0], box.max[1], box.max[2])}, position,
			bounds))
		return false;
	// GetShadowBounds already gives world coordinates, so no model transform applies.
	Mat4 identity;
	identity.MakeIdentity();
	return BBoxIsOutsideView(planes, bounds, identity);
}

} // namespace

void MapDrawerSoft::DrawShadows(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position,
	const ViewClipPlanes& planes, uint16_t monster_id_to_skip)
{
	ModelRequest request;
	request.planes = &planes;
	request.frame_matrix = &frame_matrix;
	request.camera_position = camera_position;
	const GameResources& resources = *game_resources_;
	const auto draw = [&](const std::vector<Model>& models, uint32_t index, uint32_t frame, const Vec3& position,
						  const Mat4& rotation, bool all_lights)
	{
		// The view test runs before the light search so off-screen shadows cost no pass over the
		// lights. An out-of-range index skips the test and is rejected in DrawModelShadow.
		if (index < models.size() && ShadowIsOutsideView(planes, models[index], frame, position))
			return;
		Vec3 light;
		if (!FindNearestLightPos(position.xy(), *map_, map_state, all_lights, light))
			return;
		request.models = &models;
		request.model_index = index;
		request.frame = frame;
		request.position = position;
		request.rotation = rotation;
		DrawModelShadow(request, light);
	};

	// Only models marked cast_shadow in their description get a shadow.
	for (const MapState::StaticModel& model : map_state.GetStaticModels())
		if (model.visible && model.model_id >= 0 && uint32_t(model.model_id) < map_->models_description.size() &&
			map_->models_description[uint32_t(model.model_id)].cast_shadow && model.animation_frame >= 0)
			draw(map_->models, uint32_t(model.model_id), uint32_t(model.animation_frame), model.pos,
				RotateZ(model.angle), false);

	for (const MapState::Item& item : map_state.GetItems())
		if (!item.picked_up && item.item_id < resources.items_models.size() &&
			item.item_id < resources.items_description.size() && resources.items_description[item.item_id].cast_shadow &&
			item.animation_frame >= 0)
			draw(resources.items_models, item.item_id, uint32_t(item.animation_frame), item.pos, RotateZ(item.angle), true);

	for (const auto& [id, monster] : map_state.GetMonsters())
	{
		// Dead monsters cast none; the absolute frame comes from the animation's first frame.
		if (id == monster_id_to_skip || monster.is_fully_dead || monster.monster_id >= resources.monsters_models.size())
			continue;
		const Model& model = resources.monsters_models[monster.monster_id];
		if (monster.animation >= model.animations.size())
			continue;
		request.groups_mask = monster.body_parts_mask;
		draw(resources.monsters_models, monster.monster_id,
			model.animations[monster.animation].first_frame + monster.animation_frame, monster.pos,
			RotateZ(monster.angle + c_pi * 0.5f), true);
		// The mask is restored so a later call never inherits a monster's body parts.
		request.groups_mask = 255;
	}
}

void MapDrawerSoft::DrawModelShadow(const ModelRequest& request, const Vec3& light_position)
{
	if (request.model_index >= request.models->size())
		return;
	const Model& model = (*request.models)[request.model_index];
	if (model.regular_triangles_indices.empty() || !ModelFrameIsValid(model, request.frame))
		return;
	Mat4 rotation_transposed = request.rotation;
	rotation_transposed.Transpose();
	// Moves the light into model space, so model vertices can be projected without transforming
	// each one.
	const Vec3 light = (light_position - request.position) * rotation_transposed;

	// The box's shadow rectangle; a box reaching the light's height casts none.
	const FrameBoundingBox& box = model.frames_bounding_boxes[request.frame];
	float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
	// Takes the shadow rectangle from the projected box corners; any corner at or above the
	// light's height cancels the shadow.
	for (uint32_t i = 0; i < 8; ++i)
	{
		Vec3 q;
		if (!ProjectToGround(light, BoxCorner(box, i), q))
			return;
		x0 = i == 0 ? q.x : std::min(x0, q.x), x1 = i == 0 ? q.x : std::max(x1, q.x);
		y0 = i == 0 ? q.y : std::min(y0, q.y), y1 = i == 0 ? q.y : std::max(y1, q.y);
	}

	const Mat4 model_matrix = request.rotation * Translation(request.position);
	const Vec3 rectangle[4] = {
		{x0, y0, c_shadow_height}, {x1, y0, c_shadow_height}, {x1, y1, c_shadow_height}, {x0, y1, c_shadow_height}};
	ViewClipPlane model_planes[5];
	// A rectangle fully outside any plane is rejected. Unlike DrawModel, all five planes are kept
	// for clipping.
	for (uint32_t p = 0; p < 5; ++p)
	{
		const ViewClipPlane& plane = (*request.planes)[p];
		uint32_t inside = 0;
		for (const Vec3& corner : rectangle)
			inside += PlaneValue(plane, corner * model_matrix) > 0.0f ? 1 : 0;
		if (inside == 0)
			return;
		model_planes[p] = PlaneToModelSpace(plane, rotation_transposed, request.position);
	}

	const Mat4 full_matrix = model_matrix * *request.frame_matrix;
	float near = 0.0f, far = 0.0f;
	// The depth test uses the rectangle's four corners because the shadow lies flat.
	if (IsModelBoxHidden(rectangle, 4, full_matrix, near, far, request.depth_cull))
	{
		++stats_.models_depth_rejected;
		return;
	}
	const Vec3 camera = (request.camera_position - request.position) * rotation_transposed;
	// A camera below the shadow plane can only see its underside.
	if (camera.z < 0.0f)
		return;

	const size_t per_frame = model.animations_vertices.size() / model.frames_count;
	const ModelAnimationVertex* const frame_vertices = model.animations_vertices.data() + request.frame * per_frame;
	const std::vector<uint16_t>& triangles = model.regular_triangles_indices;
	for (size_t t = 0; t + 2 < triangles.size(); t += 3)
	{
		Vec3 q[3];
		bool valid = true;
		for (uint32_t i = 0; i < 3 && valid; ++i)
		{
			valid = triangles[t + i] < model.vertices.size();
			const ModelVertex* const vertex = valid ? &model.vertices[triangles[t + i]] : nullptr;
			// Like the model pass, only the first corner's groups are checked.
			valid = valid && vertex->vertex_id < per_frame && (i != 0 || (request.groups_mask & vertex->groups_mask) != 0);
			if (!valid)
				break;
			const int16_t* const pos = frame_vertices[vertex->vertex_id].pos;
			valid = ProjectToGround(light, Vec3(float(pos[0]), float(pos[1]), float(pos[2])) * c_model_coord_scale, q[i]);
		}
		if (!valid)
			continue;
		// The 2D winding of the flattened triangle, signed by the camera's side of the shadow
		// plane; a negative product means its back faces the camera.
		const float cross = (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
		if (cross * (camera.z - c_shadow_height) < 0.0f)
			continue;

		PolygonVertex* const v = StartPolygon(3);
		for (uint32_t i = 0; i < 3; ++i)
			v[i] = {q[i].x, q[i].y, q[i].z, 0.0f, 0.0f, v[i].next};
		uint32_t count = 3;
		for (uint32_t p = 0; p < 5 && count != 0; ++p)
			count = ClipPolygon(model_planes[p], count);
		if (count == 0)
			continue;
		RasterizerVertex projected[Rasterizer::c_max_polygon_vertices];
		count = ProjectPolygon(full_matrix, projected);
		// Fans the clipped polygon into shadow triangles.
		for (uint32_t k = 2; k < count; ++k)
		{
			const RasterizerVertex fan[3] = {projected[0], projected[k - 1], projected[k]};
			rasterizer_.DrawShadowTriangle(fan);
		}
	}
}

} // namespace Varkhold
