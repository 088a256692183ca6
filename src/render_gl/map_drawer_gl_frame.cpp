// One view of the level: walls, floors, models, sky, shadows, sprites; the
// full-screen blend.

#include "render_gl/map_drawer_gl.h"

#include "client/map_drawers_common.h"
#include "common/settings.h"
#include "ogl/gl_functions.h"
#include "render_gl/map_drawer_gl_states.h"

#include <algorithm>

namespace Varkhold
{

namespace
{

// The camera offset is applied before the view matrix, so world positions go in directly. The sky
// is drawn with view_matrix alone and so has no camera translation.
Mat4 MakeFrameMatrix(const Mat4& view_matrix, const Vec3& camera_position)
{
	Mat4 translate;
	translate.Translate(Vec3(-camera_position.x, -camera_position.y, -camera_position.z));
	return translate * view_matrix;
}

} // namespace

ModelMatrices MakeModelMatrices(const Vec3& p, float angle)
{
	ModelMatrices m;
	Mat4 translate;
	translate.Translate(p);
	m.rotation.RotateZ(angle);
	// Rotation comes before the translation, so the model turns about its own origin and then
	// moves to p.
	m.model = m.rotation * translate;
	Mat3 shift, scale;
	shift.Translate(Vec2(p.x, p.y));
	scale.Scale(1.0f / 64.0f);
	// Lightmap coordinates get the same rotation and the same shift on x and y, then the 1/64
	// scale. Ignoring rotation, p.x = 128 becomes 2.
	m.lightmap = Mat3(m.rotation) * shift * scale;
	return m;
}

Mat3 MakePointLightmapMatrix(const Vec2& q)
{
	Mat3 zero, shift, scale;
	// Where MakeModelMatrices puts the rotation, this product starts with a zero scale. The
	// model's own x and y therefore drop out, and only q, scaled by 1/64, is left.
	zero.Scale(0.0f);
	shift.Translate(q);
	scale.Scale(1.0f / 64.0f);
	return zero * shift * scale;
}

bool GetFrameBox(const Submodel& model, uint32_t frame, BoundingBox& out)
{
	// Returns false when the frame is past either the frame count or the end of the box list.
	if (frame >= model.frames_count || frame >= model.frames_bounding_boxes.size())
		return false;
	const FrameBoundingBox& box = model.frames_bounding_boxes[frame];
	out.min = Vec3(box.min[0], box.min[1], box.min[2]);
	out.max = Vec3(box.max[0], box.max[1], box.max[2]);
	return true;
}

void MapDrawerGL::Draw(const MapState& map_state, const Mat4& view_matrix, const Vec3& camera_position,
	const ViewClipPlanes& view_clip_planes, uint16_t monster_id_to_skip)
{
	// Without a level nothing is drawn, and the stats keep their last values.
	if (current_map_data_ == nullptr)
		return;
	stats_ = {};
	// Dynamic walls and lights are updated before any pass reads them.
	UpdateDynamicWalls(map_state.GetDynamicWalls());
	map_light_.Update(map_state);
	stats_.relit_dynamic_walls = map_light_.GetRelitWallsCount();

	const Mat4 m = MakeFrameMatrix(view_matrix, camera_position);
	glClear(GL_DEPTH_BUFFER_BIT);

	ApplyGLState(c_opaque_state);
	DrawWalls(m);
	ApplyGLState(c_opaque_state);
	DrawFloors(m);

	ApplyGLState(c_opaque_culled_state);
	DrawStaticModels(map_state, m, view_clip_planes, false);
	DrawItems(map_state, m, view_clip_planes, false);
	DrawDynamicItems(map_state, m, view_clip_planes, false);
	DrawMonsters(map_state, m, view_clip_planes, monster_id_to_skip, false, false);
	DrawMonstersBodyParts(map_state, m, view_clip_planes, false);
	DrawRockets(map_state, m, view_clip_planes, false);
	DrawGibs(map_state, m, view_clip_planes, false);
	// A snapshot taken before the blended pass adds to model_draws.
	stats_.opaque_pass_model_draws = stats_.model_draws;

	ApplyGLState(c_opaque_state);
	DrawSky(view_matrix);

	// Read every frame, so a change to the setting takes effect at once. The setting is created as
	// true when absent.
	if (settings_.GetOrSetBool("r_shadows", true))
	{
		ApplyGLState(c_shadows_state);
		DrawStaticModelsShadows(map_state, m);
		DrawItemsShadows(map_state, m);
		DrawMonstersShadows(map_state, m, monster_id_to_skip);
	}

	ApplyGLState(c_blended_culled_state);
	DrawStaticModels(map_state, m, view_clip_planes, true);
	DrawItems(map_state, m, view_clip_planes, true);
	DrawDynamicItems(map_state, m, view_clip_planes, true);
	// These are the only calls that set with_invisible. Both come in the blended pass, first with
	// transparent true, then with it false.
	DrawMonsters(map_state, m, view_clip_planes, monster_id_to_skip, true, true);
	DrawMonsters(map_state, m, view_clip_planes, monster_id_to_skip, false, true);
	DrawMonstersBodyParts(map_state, m, view_clip_planes, true);
	DrawRockets(map_state, m, view_clip_planes, true);
	DrawGibs(map_state, m, view_clip_planes, true);

	ApplyGLState(c_blended_state);
	DrawSprites(map_state, m, camera_position);
	DrawSpriteEffects(map_state, m, camera_position);
}

void MapDrawerGL::UpdateDynamicWalls(const MapState::DynamicWalls& walls)
{
	const MapData& map = *current_map_data_;
	// The smaller of the state's wall count and the number of slots allocated, so neither is
	// overrun.
	const size_t count = std::min(walls.size(), dynamic_walls_vertices_.size() / 4);
	for (size_t i = 0; i < count; ++i)
	{
		const MapState::DynamicWall& wall = walls[i];
		const uint16_t ends[4] = {WallCoord(wall.vert_pos[0].x), WallCoord(wall.vert_pos[0].y),
			WallCoord(wall.vert_pos[1].x), WallCoord(wall.vert_pos[1].y)};
		int16_t u0 = 0, u1 = 0;
		// A wall past the end of the level's list keeps texture coordinates 0.
		if (i < map.dynamic_walls.size())
			GetWallTextureCoords(map.dynamic_walls[i], u0, u1);
		uint8_t coord[2]{};
		map_light_.GetDynamicWallLightmapCoord(uint32_t(i), coord);
		// Heights are stored times 256 and clamped to 0..65023, which keeps 512 below the 16-bit
		// limit. For example, z = 2.5 gives 640.
		const uint16_t bottom = uint16_t(std::clamp(wall.z * 256.0f, 0.0f, 65535.0f - 512.0f));
		MakeWallVertices(ends, bottom, u0, u1, wall.texture_id, coord, &dynamic_walls_vertices_[i * 4]);
	}
	// The whole vertex array is uploaded, including slots not rewritten this frame.
	if (!dynamic_walls_vertices_.empty())
		dynamic_walls_buffer_.VertexSubData(
			dynamic_walls_vertices_.data(), unsigned(dynamic_walls_vertices_.size() * sizeof(WallVertex)), 0);
}

void MapDrawerGL::DrawWalls(const Mat4& frame_matrix)
{
	walls_program_.Bind();
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D_ARRAY, textures_[WallsTexture]);
	map_light_.GetWallsLightmap()->Bind(1);
	walls_program_.Uniform("tex", 0);
	walls_program_.Uniform("lightmap", 1);
	Mat4 scale;
	// Undoes the times-256 fixed-point wall coordinates.
	scale.Scale(1.0f / 256.0f);
	walls_program_.Uniform("view_matrix", scale * frame_matrix);
	static_walls_buffer_.Draw();
	dynamic_walls_buffer_.Draw();
}

void MapDrawerGL::DrawFloors(const Mat4& frame_matrix)
{
	floors_buffer_.Bind();
	floors_program_.Bind();
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D_ARRAY, textures_[FloorsTexture]);
	// The texture array is on unit 0 and the lightmap on unit 1, matching the tex and lightmap
	// uniforms.
	floor_lightmap_->Bind(1);
	floors_program_.Uniform("tex", 0);
	floors_program_.Uniform("lightmap", 1);
	floors_program_.Uniform("view_matrix", frame_matrix);
	for (uint32_t pass = 0; pass < 2; ++pass)
	{
		if (floors_ranges_[pass].vertex_count == 0)
			continue;
		// Both ranges share one buffer; only pos_z differs between the passes.
		floors_program_.Uniform("pos_z", pass == 0 ? 0.0f : 2.0f);
		glDrawArrays(GL_TRIANGLES, GLint(floors_ranges_[pass].first_vertex), GLsizei(floors_ranges_[pass].vertex_count));
	}
}

void MapDrawerGL::DrawSky(const Mat4& view_matrix)
{
	// Levels without a sky texture skip this pass.
	if (sky_texture_.IsEmpty())
		return;
	sky_program_.Bind();
	sky_texture_.Bind(0);
	sky_program_.Uniform("tex", 0);
	sky_program_.Uniform("view_matrix", view_matrix);
	sky_buffer_.Draw();
}

void MapDrawerGL::DrawActiveFullscreenBlend(const MapState& map_state)
{
	float color[3];
	float alpha = 0.0f;
	map_state.GetFullscreenBlend(color, alpha);
	// Written as a negation so that a NaN alpha also returns.
	if (!(alpha > 0.001f))
		return;
	ApplyGLState(c_overlay_state);
	fullscreen_blend_program_.Bind();
	fullscreen_blend_program_.Uniform("blend_color", color[0], color[1], color[2], alpha);
	empty_vertex_array_.Bind();
	// Six vertices make two triangles, and no attributes are read from the empty vertex array.
	glDrawArrays(GL_TRIANGLES, 0, 6);
}

} // namespace Varkhold
