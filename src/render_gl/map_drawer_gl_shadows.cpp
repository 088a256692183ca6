// Model shadows: regular triangles projected away from the nearest light onto the floor.

#include "render_gl/map_drawer_gl.h"

#include "client/map_drawers_common.h"
#include "common/math_utils.h"
#include "ogl/gl_functions.h"
#include "render_gl/map_drawer_gl_states.h"

namespace Varkhold
{

namespace
{

void BindShadowGroup(const PolygonBuffer& buffer, const AnimationsStorage& animations, const GLSLProgram& program)
{
	buffer.Bind();
	program.Bind();
	// Only the animation storage is bound, on unit 0; no texture or lightmap is bound for shadows.
	animations.Bind(0);
	program.Uniform("animations_vertices_buffer", 0);
}

// True when all eight corners lie beyond one side of the clip volume, so
// nothing inside the box can reach the screen.
bool BoxIsOutsideClipVolume(const BoundingBox& box, const Mat4& m)
{
	// Six bits, two per axis: the low bit of each pair means below -w and the high bit means above
	// w. ANDing over the corners keeps only the sides that every corner is beyond.
	uint32_t all_outside = 0x3F;
	// The loop stops early once no shared side is left.
	for (uint32_t i = 0; i < 8 && all_outside != 0; ++i)
	{
		// Bits 0, 1 and 2 of i choose max over min for x, y and z, which visits all eight corners.
		const Vec3 p((i & 1) != 0 ? box.max.x : box.min.x, (i & 2) != 0 ? box.max.y : box.min.y,
			(i & 4) != 0 ? box.max.z : box.min.z);
		float clip[4];
		for (uint32_t c = 0; c < 4; ++c)
			clip[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
		const float w = clip[3];
		uint32_t outside = 0;
		for (uint32_t c = 0; c < 3; ++c)
			outside |= (clip[c] < -w ? 1u : 0u) << (2 * c) | (clip[c] > w ? 1u : 0u) << (2 * c + 1);
		all_outside &= outside;
	}
	return all_outside != 0;
}

// The light search costs a pass over every light: only shadows that may be
// seen are worth it (a flooded map state must not make each frame slow).
bool ShadowIsOutsideView(const Submodel& model, uint32_t frame, const Vec3& pos, const Mat4& frame_matrix)
{
	BoundingBox box, bounds;
	// If either the frame box or the shadow bounds cannot be found, the result is false, so the
	// shadow is not culled.
	return GetFrameBox(model, frame, box) && GetShadowBounds(box, pos, bounds) &&
		BoxIsOutsideClipVolume(bounds, frame_matrix);
}

} // namespace

void MapDrawerGL::DrawModelShadow(const ModelGeometry& geometry, uint32_t frame, const Vec3& pos, float angle,
	const Vec3& light_pos, const Mat4& frame_matrix)
{
	if (geometry.index_count == 0 || frame >= geometry.frame_count)
		return;
	const ModelMatrices m = MakeModelMatrices(pos, angle);
	Mat3 rotation;
	// Rotating by -angle puts the light into the model's unrotated frame, to match the vertices
	// the shader reads.
	rotation.Rotate(-angle);
	models_shadow_program_.Uniform("view_matrix", m.model * frame_matrix);
	models_shadow_program_.Uniform(
		"first_animation_vertex_number", int(geometry.first_animation_vertex + frame * geometry.animation_vertices_per_frame));
	models_shadow_program_.Uniform("light_pos", (light_pos - pos) * rotation);
	// Only the opaque index range is drawn; transparent triangles cast no shadow.
	glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(geometry.index_count), GL_UNSIGNED_SHORT,
		reinterpret_cast<const void*>(uintptr_t(geometry.first_index) * 2), GLint(geometry.first_vertex));
}

void MapDrawerGL::DrawStaticModelsShadows(const MapState& map_state, const Mat4& frame_matrix)
{
	const MapData& map = *current_map_data_;
	BindShadowGroup(level_models_.polygon_buffer, level_models_.animations_storage, models_shadow_program_);
	// Static models always enable every group, so the mask is set once before the loop.
	models_shadow_program_.Uniform("enabled_groups_mask", 255);
	for (const MapState::StaticModel& object : map_state.GetStaticModels())
	{
		const uint32_t id = uint32_t(object.model_id);
		if (id >= level_models_.geometry.size() || id >= map.models_description.size() || !object.visible ||
			!map.models_description[id].cast_shadow)
			continue;
		// Culling happens only when the map has model data for the id; otherwise the shadow still
		// goes on to the light search.
		if (id < map.models.size() &&
			ShadowIsOutsideView(map.models[id], uint32_t(object.animation_frame), object.pos, frame_matrix))
			continue;
		Vec3 light;
		// Objects with no light found cast no shadow.
		if (!FindNearestLightPos(Vec2(object.pos.x, object.pos.y), map, map_state, false, light))
			continue;
		DrawModelShadow(
			level_models_.geometry[id], uint32_t(object.animation_frame), object.pos, object.angle, light, frame_matrix);
	}
}

void MapDrawerGL::DrawItemsShadows(const MapState& map_state, const Mat4& frame_matrix)
{
	const std::vector<ModelDescription>& descriptions = game_resources_->items_description;
	BindShadowGroup(item_models_.polygon_buffer, item_models_.animations_storage, models_shadow_program_);
	models_shadow_program_.Uniform("enabled_groups_mask", 255);
	for (const MapState::Item& item : map_state.GetItems())
	{
		if (item.picked_up || item.item_id >= item_models_.geometry.size() || item.item_id >= descriptions.size() ||
			!descriptions[item.item_id].cast_shadow)
			continue;
		if (item.item_id < game_resources_->items_models.size() &&
			ShadowIsOutsideView(game_resources_->items_models[item.item_id], uint32_t(item.animation_frame), item.pos,
				frame_matrix))
			continue;
		Vec3 light;
		if (!FindNearestLightPos(Vec2(item.pos.x, item.pos.y), *current_map_data_, map_state, true, light))
			continue;
		DrawModelShadow(
			item_models_.geometry[item.item_id], uint32_t(item.animation_frame), item.pos, item.angle, light, frame_matrix);
	}
}

void MapDrawerGL::DrawMonstersShadows(const MapState& map_state, const Mat4& frame_matrix, uint16_t monster_id_to_skip)
{
	const std::vector<Model>& models = game_resources_->monsters_models;
	BindShadowGroup(monsters_buffer_, monsters_animations_, models_shadow_program_);
	for (const auto& [id, monster] : map_state.GetMonsters())
	{
		const uint32_t type = monster.monster_id;
		if (id == monster_id_to_skip || type >= monsters_models_.size() || type >= models.size() ||
			monster.body_parts_mask == 0 || monster.is_fully_dead)
			continue;
		const Submodel& model = models[type];
		if (monster.animation >= model.animations.size() ||
			monster.animation_frame >= model.animations[monster.animation].frames_count)
			continue;
		// This frame is checked against the geometry's frame count only inside DrawModelShadow.
		const uint32_t frame = model.animations[monster.animation].first_frame + monster.animation_frame;
		if (ShadowIsOutsideView(model, frame, monster.pos, frame_matrix))
			continue;
		Vec3 light;
		if (!FindNearestLightPos(Vec2(monster.pos.x, monster.pos.y), *current_map_data_, map_state, true, light))
			continue;
		// The mask is set for each monster, so its shadow shows only the enabled body parts.
		models_shadow_program_.Uniform("enabled_groups_mask", int(monster.body_parts_mask));
		DrawModelShadow(monsters_models_[type].body, frame, monster.pos, monster.angle + c_pi * 0.5f, light, frame_matrix);
	}
}

} // namespace Varkhold
