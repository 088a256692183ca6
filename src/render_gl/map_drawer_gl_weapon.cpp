// The weapon in the player's hands and the cutscene's characters over the picture.

#include "render_gl/map_drawer_gl.h"

#include "client/weapon_state.h"
#include "ogl/gl_functions.h"
#include "render_gl/map_drawer_gl_states.h"

namespace Varkhold
{

// Every index is checked before drawing: the weapon against both the geometry and model lists, the
// animation and its frame, and the absolute frame (first_frame plus current frame) against the
// geometry's frame count. Any failure draws nothing.
void MapDrawerGL::DrawWeapon(const WeaponState& weapon_state, const Mat4& weapon_matrix, const Vec3& camera_position,
	float pitch, float yaw, uint8_t translucent)
{
	if (current_map_data_ == nullptr)
		return;
	const uint32_t w = weapon_state.CurrentWeaponIndex();
	const std::vector<Model>& models = game_resources_->weapons_models;
	if (w >= weapon_models_.geometry.size() || w >= models.size())
		return;
	const Model& model = models[w];
	const uint32_t animation = weapon_state.CurrentAnimation();
	if (animation >= model.animations.size() || weapon_state.CurrentAnimationFrame() >= model.animations[animation].frames_count)
		return;
	const uint32_t frame = model.animations[animation].first_frame + weapon_state.CurrentAnimationFrame();
	const ModelGeometry& g = weapon_models_.geometry[w];
	if (frame >= g.frame_count)
		return;

	BindModelsGroup(weapon_models_, textures_[WeaponModelsTexture], models_program_);
	const float s = weapon_state.GetSwitchStage();
	Mat4 shift;
	// Switch stage s lowers the weapon by 0.9 * (1 - s). At s = 0 the offset is (0.2, -0.2,
	// -0.45); at s = 1 it is (0.2, 0.7, -0.45).
	shift.Translate(Vec3(0.0f, -0.9f, 0.0f) * (1.0f - s) + Vec3(0.2f, 0.7f, -0.45f));
	models_program_.Uniform("view_matrix", shift * weapon_matrix);
	// Every vertex samples the lightmap at the camera's x, y, so the whole weapon gets one light
	// level.
	models_program_.Uniform("lightmap_matrix", MakePointLightmapMatrix(Vec2(camera_position.x, camera_position.y)));
	Mat4 rotate_x, rotate_z;
	rotate_x.RotateX(pitch);
	rotate_z.RotateZ(yaw);
	models_program_.Uniform("rotation_matrix", rotate_x * rotate_z);
	// For example, first vertex 100, frame 3 and 50 vertices per frame give 250.
	models_program_.Uniform("first_animation_vertex_number", int(g.first_animation_vertex + frame * g.animation_vertices_per_frame));

	// The weapon's depths are squeezed into [0, 0.125], while the level uses the full range that
	// is restored at the end.
	glDepthRange(0.0, 0.125);
	const auto draw = [&g](bool transparent)
	{
		const uint32_t count = transparent ? g.transparent_index_count : g.index_count;
		const uint32_t first = transparent ? g.first_transparent_index : g.first_index;
		// Indices are 2-byte unsigned shorts, hence the byte offset first * 2; first_vertex is
		// added to every index.
		if (count != 0)
			glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT,
				reinterpret_cast<const void*>(uintptr_t(first) * 2), GLint(g.first_vertex));
	};
	// Opaque parts blend only when the weapon is translucent; transparent parts, drawn after them,
	// always blend.
	ApplyGLState(translucent != 0 ? c_blended_culled_state : c_opaque_culled_state);
	draw(false);
	ApplyGLState(c_blended_culled_state);
	draw(true);
	glDepthRange(0.0, 1.0);
}

// The depth buffer is cleared, so these models are hidden only by each other. All opaque parts are
// drawn before any transparent part, and records with an unknown model_id are skipped.
void MapDrawerGL::DrawMapRelatedModels(const MapRelatedModel* models, uint32_t count, const Mat4& view_matrix,
	const Vec3& camera_position, const ViewClipPlanes& view_clip_planes)
{
	if (current_map_data_ == nullptr || models == nullptr)
		return;
	glClear(GL_DEPTH_BUFFER_BIT);
	Mat4 translate;
	translate.Translate(Vec3(-camera_position.x, -camera_position.y, -camera_position.z));
	const Mat4 m = translate * view_matrix;
	const std::vector<Model>& level_models = current_map_data_->models;
	BindModelsGroup(level_models_, textures_[LevelModelsTexture], models_program_);
	for (const bool transparent : {false, true})
	{
		ApplyGLState(transparent ? c_blended_culled_state : c_opaque_culled_state);
		for (uint32_t i = 0; i < count; ++i)
		{
			const MapRelatedModel& record = models[i];
			if (record.model_id >= level_models_.geometry.size() || record.model_id >= level_models.size())
				continue;
			const ModelMatrices matrices = MakeModelMatrices(record.pos, record.angle);
			DrawModel(models_program_, {&level_models_.geometry[record.model_id], &level_models[record.model_id],
				record.frame, matrices.model, matrices.lightmap, matrices.rotation}, transparent, m, view_clip_planes);
		}
	}
}

} // namespace Varkhold
