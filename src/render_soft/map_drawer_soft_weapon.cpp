// The first-person weapon and the cutscene characters drawn over a finished frame.

#include "render_soft/map_drawer_soft.h"

#include "client/weapon_state.h"
#include "render_soft/map_drawer_soft_geometry.h"

namespace Varkhold
{

using namespace MapDrawerSoftGeometry;

namespace
{

// Weapon corners nearer than this to the eye are cut off.
constexpr float c_weapon_near = 0.09375f;

using TriangleMember = void (Rasterizer::*)(const RasterizerVertex*);

// Picks the triangle routine from the alpha-test and blend flags.
TriangleMember SelectWeaponMember(bool alpha_test, bool blend)
{
	using namespace TexturedModes;
	if (alpha_test)
		return blend ? &Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon_alpha_blend>
					 : &Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon_alpha>;
	return blend ? &Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon_blend>
				 : &Rasterizer::DrawPerspectiveTexturedTriangle<c_weapon>;
}

} // namespace

// Checks the weapon index, animation and frame against the model and its texture, then draws each
// triangle. Each one faces the eye, is clipped by a near plane in model space, is projected
// through full_matrix and is split into a fan.
void MapDrawerSoft::DrawWeapon(const WeaponState& weapon_state, const Mat4& weapon_matrix, const Vec3& camera_position,
	float /*pitch*/, float /*yaw*/, uint8_t translucent)
{
	// The weapon's values come from the server: draw only what fits the model.
	const uint32_t index = weapon_state.CurrentWeaponIndex();
	if (map_ == nullptr || index >= game_resources_->weapons_models.size() || index >= weapons_textures_.entries.size())
		return;
	const Model& model = game_resources_->weapons_models[index];
	const uint32_t animation = weapon_state.CurrentAnimation();
	const uint32_t animation_frame = weapon_state.CurrentAnimationFrame();
	if (animation >= model.animations.size() || animation_frame >= model.animations[animation].frames_count)
		return;
	const uint32_t frame = model.animations[animation].first_frame + animation_frame;
	const ModelsTextures::Entry& entry = weapons_textures_.entries[index];
	if (!ModelFrameIsValid(model, frame) || entry.width == 0 || entry.height == 0)
		return;

	const float stage = weapon_state.GetSwitchStage();
	// At stage 1 the weapon sits at y 0.7; at stage 0 it sits at 0.7 - 0.9 = -0.2.
	const Vec3 offset(0.2f, 0.7f - (1.0f - stage) * 0.9f, -0.45f);
	Mat4 flip;
	// Flips the model's Y axis before the weapon matrix and offset are applied.
	flip.Scale(Vec3(1.0f, -1.0f, 1.0f));
	const Mat4 full_matrix = Translation(offset) * weapon_matrix * flip;

	rasterizer_.SetTexture(entry.width, entry.height, weapons_textures_.texels.data() + entry.offset);
	rasterizer_.SetLight(LightAt(camera_position.x, camera_position.y));
	const bool blend = translucent != 0;
	const TriangleMember members[2] = {SelectWeaponMember(false, blend), SelectWeaponMember(true, blend)};
	const ViewClipPlane near_plane{Vec3(0.0f, 1.0f, 0.0f), offset.y - c_weapon_near};

	// Vertex positions for all frames are stored back to back, per_frame to a frame.
	const size_t per_frame = model.animations_vertices.size() / model.frames_count;
	const ModelAnimationVertex* const frame_vertices = model.animations_vertices.data() + frame * per_frame;
	const float u_scale = float(entry.width) * 65536.0f, v_scale = float(entry.height) * 65536.0f;
	const std::vector<uint16_t>& triangles = model.regular_triangles_indices;
	// A trailing group of fewer than three indices is ignored.
	for (size_t t = 0; t + 2 < triangles.size(); t += 3)
	{
		const ModelVertex* corners[3];
		Vec3 p[3];
		bool valid = true;
		for (uint32_t i = 0; i < 3 && valid; ++i)
		{
			// A corner with an index past the vertex table or the frame's vertices drops the whole
			// triangle.
			valid = triangles[t + i] < model.vertices.size() && model.vertices[triangles[t + i]].vertex_id < per_frame;
			if (!valid)
				break;
			corners[i] = &model.vertices[triangles[t + i]];
			const int16_t* const pos = frame_vertices[corners[i]->vertex_id].pos;
			p[i] = Vec3(float(pos[0]), float(pos[1]), float(pos[2])) * c_model_coord_scale;
		}
		// In model space the eye sits at -offset, so a negative dot of the normal with the
		// direction to it means the triangle faces away.
		if (!valid || Dot(Cross(p[1] - p[0], p[2] - p[0]), -offset - p[0]) < 0.0f)
			continue;

		PolygonVertex* const v = StartPolygon(3);
		for (uint32_t i = 0; i < 3; ++i)
			v[i] = {p[i].x, p[i].y, p[i].z, corners[i]->tex_coord[0] * u_scale, corners[i]->tex_coord[1] * v_scale,
				v[i].next};
		uint32_t count = ClipPolygon(near_plane, 3);
		if (count == 0)
			continue;
		RasterizerVertex projected[Rasterizer::c_max_polygon_vertices];
		count = ProjectPolygon(full_matrix, projected);
		// The first corner's alpha-test mask decides the mode for the whole triangle.
		const TriangleMember member = members[corners[0]->alpha_test_mask != 0 ? 1 : 0];
		// The clipped polygon is drawn as a fan from vertex 0: four vertices give (0,1,2) and
		// (0,2,3).
		for (uint32_t k = 2; k < count; ++k)
		{
			const RasterizerVertex fan[3] = {projected[0], projected[k - 1], projected[k]};
			(rasterizer_.*member)(fan);
		}
	}
}

// Clears depth, then draws every model whose id has a description in two passes, opaque first and
// translucent second.
void MapDrawerSoft::DrawMapRelatedModels(const MapRelatedModel* models, uint32_t count, const Mat4& view_matrix,
	const Vec3& camera_position, const ViewClipPlanes& view_clip_planes)
{
	if (map_ == nullptr)
		return;
	rasterizer_.ClearDepthBuffer();
	const Mat4 frame_matrix = MakeFrameMatrix(view_matrix, camera_position);

	ModelRequest request;
	request.textures = &map_models_textures_;
	request.models = &map_->models;
	request.planes = &view_clip_planes;
	request.frame_matrix = &frame_matrix;
	request.camera_position = camera_position;
	// The depth hierarchy still holds the level's frame, whose depths were just cleared.
	request.depth_cull = false;
	for (const bool translucent_pass : {false, true})
		for (uint32_t i = 0; i < count; ++i)
		{
			const MapRelatedModel& model = models[i];
			if (model.model_id >= map_->models_description.size())
				continue;
			request.translucent_pass = translucent_pass;
			request.model_index = model.model_id;
			request.frame = model.frame;
			request.position = model.pos;
			request.rotation = RotateZ(model.angle);
			DrawModel(request);
		}
}

} // namespace Varkhold
