// Models of the level: the two model passes, whole-model rejection and the triangles.

#include "render_soft/map_drawer_soft.h"

#include "common/math_utils.h"
#include "render_soft/map_drawer_soft_geometry.h"

#include <algorithm>

namespace Varkhold
{

using namespace MapDrawerSoftGeometry;

namespace
{

// Models nearer than this may straddle the camera plane: no depth rejection.
constexpr float c_depth_cull_min_distance = 0.06875f;
// Depth spans below this ratio are drawn with affine texturing.
constexpr float c_affine_depth_ratio = 1.2f;

using TriangleMember = void (Rasterizer::*)(const RasterizerVertex*);

// Turns the three flags into one of eight rasterizer instantiations, so the per-triangle loop
// calls through a member pointer without branching.
TriangleMember SelectModelMember(bool affine, bool alpha_test, bool blend)
{
	using namespace TexturedModes;
	if (affine)
	{
		if (alpha_test)
			return blend ? &Rasterizer::DrawAffineTexturedTriangle<c_model_alpha_blend>
						 : &Rasterizer::DrawAffineTexturedTriangle<c_model_alpha>;
		return blend ? &Rasterizer::DrawAffineTexturedTriangle<c_model_blend>
					 : &Rasterizer::DrawAffineTexturedTriangle<c_model>;
	}
	if (alpha_test)
		return blend ? &Rasterizer::DrawPerspectiveTexturedTriangle<c_model_alpha_blend>
					 : &Rasterizer::DrawPerspectiveTexturedTriangle<c_model_alpha>;
	return blend ? &Rasterizer::DrawPerspectiveTexturedTriangle<c_model_blend>
				 : &Rasterizer::DrawPerspectiveTexturedTriangle<c_model>;
}

// Only the animation index is checked here; the resulting absolute frame is validated later by
// ModelFrameIsValid.
bool AnimationFrame(const Submodel& model, uint32_t animation, uint32_t frame, uint32_t& out)
{
	if (animation >= model.animations.size())
		return false;
	out = model.animations[animation].first_frame + frame;
	return true;
}

} // namespace

// Animation vertices are split evenly by frame count: 300 vertices over 3 frames gives 100 per
// frame, and frame 2 needs 300 ≤ 300. The frame also needs its own bounding box.
bool MapDrawerSoft::ModelFrameIsValid(const Submodel& model, uint32_t frame)
{
	if (model.frames_count == 0 || frame >= model.frames_count || frame >= model.frames_bounding_boxes.size())
		return false;
	const size_t per_frame = model.animations_vertices.size() / model.frames_count;
	return per_frame != 0 && (size_t(frame) + 1) * per_frame <= model.animations_vertices.size();
}

void MapDrawerSoft::DrawModelPasses(const MapState& map_state, const Mat4& frame_matrix, const Vec3& camera_position,
	const ViewClipPlanes& planes, uint16_t monster_id_to_skip, bool translucent_pass)
{
	// One request is reused for every model. Fields that some groups change (full_bright,
	// groups_mask, translucent, color) are reset after those groups so later groups get the
	// defaults.
	ModelRequest request;
	request.planes = &planes;
	request.frame_matrix = &frame_matrix;
	request.camera_position = camera_position;
	request.translucent_pass = translucent_pass;
	const auto draw = [&](const ModelsTextures& textures, const std::vector<Model>& models, uint32_t index,
						  uint32_t frame, const Vec3& position, const Mat4& rotation)
	{
		request.textures = &textures;
		request.models = &models;
		request.model_index = index;
		request.frame = frame;
		request.position = position;
		request.rotation = rotation;
		DrawModel(request);
	};
	const GameResources& resources = *game_resources_;

	// The id is checked against the description table; DrawModel checks it again against the model
	// and texture tables.
	for (const MapState::StaticModel& model : map_state.GetStaticModels())
		if (model.visible && model.model_id >= 0 && uint32_t(model.model_id) < map_->models_description.size() &&
			model.animation_frame >= 0)
			draw(map_models_textures_, map_->models, uint32_t(model.model_id), uint32_t(model.animation_frame), model.pos,
				RotateZ(model.angle));

	for (const MapState::Item& item : map_state.GetItems())
		if (item.item_id < resources.items_models.size() && !item.picked_up && item.animation_frame >= 0)
			draw(models_textures_, resources.items_models, item.item_id, uint32_t(item.animation_frame), item.pos,
				RotateZ(item.angle));

	// Blinking dynamic items ignore the lightmap.
	for (const auto& [id, item] : map_state.GetDynamicItems())
		if (item.item_type_id < resources.items_models.size())
		{
			request.full_bright = item.blink;
			draw(models_textures_, resources.items_models, item.item_type_id, item.frame, item.pos, RotateZ(item.angle));
		}
	request.full_bright = false;

	for (const auto& [id, rocket] : map_state.GetRockets())
		if (rocket.rocket_id < resources.rockets_models.size() && rocket.rocket_id < resources.rockets_description.size())
		{
			request.full_bright = resources.rockets_description[rocket.rocket_id].fullbright;
			// Rockets pitch about X by angle[1], then turn about Z by angle[0] minus a quarter
			// turn.
			draw(rockets_textures_, resources.rockets_models, rocket.rocket_id, rocket.frame, rocket.pos,
				RotateXThenZ(rocket.angle[1], rocket.angle[0] - c_pi * 0.5f));
		}
	request.full_bright = false;

	for (const MapState::Gib& gib : map_state.GetGibs())
		if (gib.gib_id < gibs_textures_.entries.size())
			draw(gibs_textures_, resources.gibs_models, gib.gib_id, 0, gib.pos, RotateXThenZ(gib.angle1, gib.angle2));

	for (const auto& [id, monster] : map_state.GetMonsters())
	{
		uint32_t frame = 0;
		if (id == monster_id_to_skip || monster.monster_id >= resources.monsters_models.size() ||
			!AnimationFrame(resources.monsters_models[monster.monster_id], monster.animation, monster.animation_frame, frame))
			continue;
		// The body-part mask limits the monster to its present groups, invisibility switches to
		// blending, and color picks the player skin.
		request.groups_mask = monster.body_parts_mask;
		request.translucent = monster.is_invisible;
		request.color = monster.color;
		draw(monsters_textures_, resources.monsters_models, monster.monster_id, frame, monster.pos,
			RotateZ(monster.angle + c_pi * 0.5f));
	}
	request.groups_mask = 255;
	request.translucent = false;
	request.color = 0;

	for (const MapState::MonsterBodyPart& part : map_state.GetMonstersBodyParts())
	{
		if (part.monster_type >= resources.monsters_models.size())
			continue;
		const Model& model = resources.monsters_models[part.monster_type];
		uint32_t frame = 0;
		if (part.part_id >= model.submodels.size() ||
			!AnimationFrame(model.submodels[part.part_id], part.animation, part.animation_frame, frame))
			continue;
		// Severed parts draw one submodel of the monster model.
		request.submodel = part.part_id;
		draw(monsters_textures_, resources.monsters_models, part.monster_type, frame, part.pos,
			RotateZ(part.angle + c_pi * 0.5f));
	}
}

void MapDrawerSoft::DrawModel(const ModelRequest& request)
{
	// Bad indices from the map state end here instead of reaching the tables.
	if (request.model_index >= request.models->size() || request.model_index >= request.textures->entries.size())
		return;
	const Model& whole = (*request.models)[request.model_index];
	if (request.submodel != c_whole_model && request.submodel >= whole.submodels.size())
		return;
	const Submodel& model = request.submodel == c_whole_model ? whole : whole.submodels[request.submodel];
	const std::vector<uint16_t>& triangles =
		request.translucent_pass ? model.transparent_triangles_indices : model.regular_triangles_indices;
	if (triangles.empty() || !ModelFrameIsValid(model, request.frame))
		return;

	// With row vectors, the rotation applies before the translation.
	const Mat4 model_matrix = request.rotation * Translation(request.position);
	const FrameBoundingBox& box = model.frames_bounding_boxes[request.frame];

	// Whole-model rejection by the clip planes; planes the box crosses are kept for the triangles.
	uint32_t needed_planes = 0;
	// Every box corner is tested. A plane with no corner inside rejects the model, and a plane all
	// 8 corners pass needs no per-triangle clipping, so it gets no bit in needed_planes.
	for (uint32_t p = 0; p < request.planes->size(); ++p)
	{
		uint32_t inside = 0;
		for (uint32_t i = 0; i < 8; ++i)
			inside += PlaneValue((*request.planes)[p], BoxCorner(box, i) * model_matrix) > 0.0f ? 1 : 0;
		if (inside == 0)
			return;
		if (inside < 8)
			needed_planes |= 1u << p;
	}

	// The transpose of a rotation is its inverse; it moves the planes and the camera into model
	// space so triangles are clipped before any transform.
	Mat4 rotation_transposed = request.rotation;
	rotation_transposed.Transpose();
	ViewClipPlane model_planes[5];
	for (uint32_t p = 0; p < 5; ++p)
		if ((needed_planes >> p) & 1)
		{
			const ViewClipPlane& plane = (*request.planes)[p];
			model_planes[p] = PlaneToModelSpace(plane, rotation_transposed, request.position);
		}

	// Takes model-space points straight to the projection used by ProjectVertex.
	const Mat4 full_matrix = model_matrix * *request.frame_matrix;
	float near = 0.0f, far = 0.0f;
	Vec3 box_corners[8];
	for (uint32_t i = 0; i < 8; ++i)
		box_corners[i] = BoxCorner(box, i);
	// Also reports the nearest and farthest w over the box, which the affine choice below needs.
	if (IsModelBoxHidden(box_corners, 8, full_matrix, near, far, request.depth_cull))
	{
		++stats_.models_depth_rejected;
		return;
	}

	const Vec3 camera_in_model = (request.camera_position - request.position) * rotation_transposed;
	// A small depth spread makes affine texturing close enough: near 10 and far 11 give 1.1, which
	// is affine.
	const bool affine = near > 0.0f && far / near < c_affine_depth_ratio;
	DrawModelTriangles(request, model, triangles, full_matrix, camera_in_model, needed_planes, model_planes, affine);
}

// Builds the screen rectangle from corners in front of the camera, and near and far from all
// corners. A corner behind the camera leaves near at or below zero, which turns the depth test
// off.
bool MapDrawerSoft::IsModelBoxHidden(
	const Vec3* corners, uint32_t count, const Mat4& full_matrix, float& near, float& far, bool depth_cull) const
{
	float x0 = 2.0f * half_width_, y0 = 2.0f * half_height_, x1 = 0.0f, y1 = 0.0f;
	for (uint32_t i = 0; i < count; ++i)
	{
		const Vec3& corner = corners[i];
		const float w = corner.x * full_matrix[3] + corner.y * full_matrix[7] + corner.z * full_matrix[11] + full_matrix[15];
		near = i == 0 ? w : std::min(near, w);
		far = i == 0 ? w : std::max(far, w);
		if (w > 0.0f)
		{
			const Vec3 p = corner * full_matrix;
			const float x = (p.x / w + 1.0f) * half_width_, y = (p.y / w + 1.0f) * half_height_;
			x0 = std::min(x0, x), x1 = std::max(x1, x);
			y0 = std::min(y0, y), y1 = std::max(y1, y);
		}
	}
	if (!depth_cull || !culling_enabled_ || !(near > c_depth_cull_min_distance))
		return false;
	// The rectangle is clamped to the screen, and near is capped at 32000 so that ×65536 (about
	// 2.1e9) stays within int32.
	const auto clamp = [](float value, float limit) { return int32_t(std::clamp(value, 0.0f, limit) * 65536.0f); };
	return rasterizer_.IsDepthOccluded(clamp(x0, 2.0f * half_width_), clamp(y0, 2.0f * half_height_),
		clamp(x1, 2.0f * half_width_), clamp(y1, 2.0f * half_height_), int32_t(std::min(near, 32000.0f) * 65536.0f));
}

void MapDrawerSoft::DrawModelTriangles(const ModelRequest& request, const Submodel& model,
	const std::vector<uint16_t>& triangles, const Mat4& full_matrix, const Vec3& camera_in_model, uint32_t needed_planes,
	const ViewClipPlane* model_planes, bool affine)
{
	// Entry 0 of the monster textures uses a skin chosen by the request color instead of the
	// shared atlas.
	const bool is_player_model = request.textures == &monsters_textures_ && request.model_index == 0;
	SkinView texture;
	if (is_player_model)
		texture = GetPlayerSkin(request.color);
	else
	{
		const ModelsTextures::Entry& entry = request.textures->entries[request.model_index];
		texture = {entry.width, entry.height, request.textures->texels.data() + entry.offset};
	}
	if (texture.width == 0 || texture.height == 0)
		return;
	++stats_.models_drawn;
	rasterizer_.SetTexture(texture.width, texture.height, texture.texels);

	const bool blend = request.translucent_pass || request.translucent;
	// Index 0 draws without the alpha test and index 1 with it; each triangle picks one by its
	// first corner's alpha_test_mask.
	const TriangleMember members[2] = {
		SelectModelMember(affine, false, blend), SelectModelMember(affine, true, blend)};
	const size_t per_frame = model.animations_vertices.size() / model.frames_count;
	const ModelAnimationVertex* const frame_vertices = model.animations_vertices.data() + request.frame * per_frame;
	// Texture coordinates are scaled by texture size into 16.16 texel units.
	const float u_scale = float(texture.width) * 65536.0f, v_scale = float(texture.height) * 65536.0f;
	const Mat4 model_matrix = request.rotation * Translation(request.position);

	for (size_t t = 0; t + 2 < triangles.size(); t += 3)
	{
		if (triangles[t] >= model.vertices.size() || triangles[t + 1] >= model.vertices.size() ||
			triangles[t + 2] >= model.vertices.size())
			continue;
		const ModelVertex* const corners[3] = {
			&model.vertices[triangles[t]], &model.vertices[triangles[t + 1]], &model.vertices[triangles[t + 2]]};
		// Only the first corner's groups decide whether the triangle belongs to a visible body
		// part.
		if ((request.groups_mask & corners[0]->groups_mask) == 0)
			continue;
		if (corners[0]->vertex_id >= per_frame || corners[1]->vertex_id >= per_frame || corners[2]->vertex_id >= per_frame)
			continue;

		Vec3 p[3];
		for (uint32_t i = 0; i < 3; ++i)
		{
			const int16_t* const pos = frame_vertices[corners[i]->vertex_id].pos;
			p[i] = Vec3(float(pos[0]), float(pos[1]), float(pos[2])) * c_model_coord_scale;
		}
		// Drops the triangle when the camera lies behind the plane of its face normal.
		if (Dot(Cross(p[1] - p[0], p[2] - p[0]), camera_in_model - p[0]) < 0.0f)
			continue;

		PolygonVertex* const v = StartPolygon(3);
		for (uint32_t i = 0; i < 3; ++i)
			v[i] = {p[i].x, p[i].y, p[i].z, corners[i]->tex_coord[0] * u_scale, corners[i]->tex_coord[1] * v_scale,
				v[i].next};
		uint32_t count = 3;
		// Only planes the bounding box crossed are clipped against; planes the box lies wholly
		// inside were skipped above.
		for (uint32_t plane = 0; plane < 5 && count != 0; ++plane)
			if ((needed_planes >> plane) & 1)
				count = ClipPolygon(model_planes[plane], count);
		if (count == 0)
			continue;

		RasterizerVertex projected[Rasterizer::c_max_polygon_vertices];
		count = ProjectPolygon(full_matrix, projected);

		int32_t light = 0x10000;
		if (!request.full_bright)
		{
			// Lighting is sampled once per triangle at its world-space centroid, from the lightmap
			// under it.
			const Vec3 centroid = ((p[0] + p[1] + p[2]) * 0.33333334f) * model_matrix;
			light = LightAt(centroid.x, centroid.y);
		}
		rasterizer_.SetLight(light);
		const TriangleMember member = members[corners[0]->alpha_test_mask != 0 ? 1 : 0];
		// Fans the clipped convex polygon: n vertices become n − 2 triangles, so 5 gives 3.
		for (uint32_t k = 2; k < count; ++k)
		{
			const RasterizerVertex fan[3] = {projected[0], projected[k - 1], projected[k]};
			(rasterizer_.*member)(fan);
		}
	}
}

} // namespace Varkhold
