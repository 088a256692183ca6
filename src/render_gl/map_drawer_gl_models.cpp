// Every kind of three-dimensional object, one indexed draw with base vertex per object.

#include "render_gl/map_drawer_gl.h"

#include "client/map_drawers_common.h"
#include "common/math_utils.h"
#include "ogl/gl_functions.h"
#include "render_gl/map_drawer_gl_states.h"

namespace Varkhold
{

namespace
{

// First frame of an animation plus the frame within it; false when either lies outside the model.
bool GetAnimationFrame(const Submodel& model, uint32_t animation, uint32_t frame, uint32_t& out)
{
	// For example, an animation with first_frame 12 and frame 3 gives frame 15, which is accepted
	// only if it is below model.frames_count.
	if (animation >= model.animations.size() || frame >= model.animations[animation].frames_count)
		return false;
	out = model.animations[animation].first_frame + frame;
	return out < model.frames_count;
}

ModelMatrices MakeTiltedMatrices(const Vec3& pos, float angle_x, float angle_z)
{
	ModelMatrices m;
	Mat4 rotate_x, rotate_z, translate;
	rotate_x.RotateX(angle_x);
	rotate_z.RotateZ(angle_z);
	translate.Translate(pos);
	m.rotation = rotate_x * rotate_z;
	m.model = m.rotation * translate;
	// The lightmap matrix depends only on the horizontal position; height and angles play no part
	// in it.
	m.lightmap = MakePointLightmapMatrix(Vec2(pos.x, pos.y));
	return m;
}

} // namespace

// Unit 0 holds the group's texture array, unit 1 the floor lightmap and unit 2 the animation
// vertices. The three sampler uniforms are set to match those units.
void MapDrawerGL::BindModelsGroup(const ModelsGroup& group, uint32_t texture_name, const GLSLProgram& program)
{
	group.polygon_buffer.Bind();
	program.Bind();
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D_ARRAY, texture_name);
	floor_lightmap_->Bind(1);
	group.animations_storage.Bind(2);
	program.Uniform("tex", 0);
	program.Uniform("lightmap", 1);
	program.Uniform("animations_vertices_buffer", 2);
}

// Unlike BindModelsGroup, this binds no texture to unit 0: each monster or body part binds its own
// texture before it is drawn.
void MapDrawerGL::BindMonsters()
{
	monsters_buffer_.Bind();
	monsters_program_.Bind();
	floor_lightmap_->Bind(1);
	monsters_animations_.Bind(2);
	monsters_program_.Uniform("tex", 0);
	monsters_program_.Uniform("lightmap", 1);
	monsters_program_.Uniform("animations_vertices_buffer", 2);
}

void MapDrawerGL::DrawModel(const GLSLProgram& program, const ModelDraw& draw, bool transparent, const Mat4& frame_matrix,
	const ViewClipPlanes& planes)
{
	const ModelGeometry& g = *draw.geometry;
	// The transparent pass draws the model's separate transparent index range. An empty range
	// means nothing is drawn.
	const uint32_t count = transparent ? g.transparent_index_count : g.index_count;
	const uint32_t first = transparent ? g.first_transparent_index : g.first_index;
	if (count == 0)
		return;
	BoundingBox box;
	// The frame must have a bounding box in the model and must also exist in the uploaded
	// geometry.
	if (!GetFrameBox(*draw.model, draw.frame, box) || draw.frame >= g.frame_count)
		return;
	if (BBoxIsOutsideView(planes, box, draw.model_matrix))
		return;
	program.Uniform("view_matrix", draw.model_matrix * frame_matrix);
	program.Uniform("lightmap_matrix", draw.lightmap_matrix);
	program.Uniform("rotation_matrix", draw.rotation_matrix);
	// For example, first vertex 1000, frame 2 and 300 vertices per frame give 1600 as the frame's
	// start in the animation storage.
	program.Uniform("first_animation_vertex_number", int(g.first_animation_vertex + draw.frame * g.animation_vertices_per_frame));
	// The offset is in bytes, two per 16-bit index. The base vertex lets each model's indices
	// start from 0 and stay within 16 bits.
	glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT,
		reinterpret_cast<const void*>(uintptr_t(first) * 2), GLint(g.first_vertex));
	++stats_.model_draws;
}

void MapDrawerGL::DrawStaticModels(
	const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent)
{
	const std::vector<Model>& models = current_map_data_->models;
	BindModelsGroup(level_models_, textures_[LevelModelsTexture], models_program_);
	for (const MapState::StaticModel& object : map_state.GetStaticModels())
	{
		const uint32_t id = uint32_t(object.model_id);
		// An id must be valid for both the uploaded geometry and the map's models. Hidden objects
		// are skipped.
		if (id >= level_models_.geometry.size() || id >= models.size() || !object.visible)
			continue;
		const ModelMatrices m = MakeModelMatrices(object.pos, object.angle);
		DrawModel(models_program_, {&level_models_.geometry[id], &models[id], uint32_t(object.animation_frame), m.model,
			m.lightmap, m.rotation}, transparent, frame_matrix, planes);
	}
}

void MapDrawerGL::DrawItems(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent)
{
	const std::vector<Model>& models = game_resources_->items_models;
	BindModelsGroup(item_models_, textures_[ItemModelsTexture], models_program_);
	for (const MapState::Item& item : map_state.GetItems())
	{
		// Picked-up items are not drawn.
		if (item.picked_up || item.item_id >= item_models_.geometry.size() || item.item_id >= models.size())
			continue;
		const ModelMatrices m = MakeModelMatrices(item.pos, item.angle);
		DrawModel(models_program_, {&item_models_.geometry[item.item_id], &models[item.item_id],
			uint32_t(item.animation_frame), m.model, m.lightmap, m.rotation}, transparent, frame_matrix, planes);
	}
}

void MapDrawerGL::DrawDynamicItems(
	const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent)
{
	const std::vector<Model>& models = game_resources_->items_models;
	BindModelsGroup(item_models_, textures_[ItemModelsTexture], models_program_);
	for (const auto& [id, item] : map_state.GetDynamicItems())
	{
		const uint32_t kind = item.item_type_id;
		if (kind >= item_models_.geometry.size() || kind >= models.size())
			continue;
		(item.blink ? map_light_.GetConstantLightTexture() : floor_lightmap_)->Bind(1);
		const ModelMatrices m = MakeModelMatrices(item.pos, item.angle);
		DrawModel(models_program_, {&item_models_.geometry[kind], &models[kind], item.frame, m.model, m.lightmap, m.rotation},
			transparent, frame_matrix, planes);
	}
}

void MapDrawerGL::DrawMonsters(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes,
	uint16_t monster_id_to_skip, bool transparent, bool with_invisible)
{
	const std::vector<Model>& models = game_resources_->monsters_models;
	BindMonsters();
	for (const auto& [id, monster] : map_state.GetMonsters())
	{
		const uint32_t type = monster.monster_id;
		// A monster is skipped if it is the excluded id, has an unknown type or no body parts
		// enabled, or is invisible while invisible monsters are not wanted.
		if (id == monster_id_to_skip || type >= monsters_models_.size() || type >= models.size() ||
			monster.body_parts_mask == 0 || (monster.is_invisible && !with_invisible))
			continue;
		uint32_t frame = 0;
		if (!GetAnimationFrame(models[type], monster.animation, monster.animation_frame, frame))
			continue;
		(type == 0 ? GetPlayerSkin(monster.color) : monsters_models_[type].texture).Bind(0);
		monsters_program_.Uniform("enabled_groups_mask", int(monster.body_parts_mask));
		// Monster models are turned a quarter turn from their stored angle.
		const ModelMatrices m = MakeModelMatrices(monster.pos, monster.angle + c_pi * 0.5f);
		DrawModel(monsters_program_, {&monsters_models_[type].body, &models[type], frame, m.model, m.lightmap, m.rotation},
			transparent, frame_matrix, planes);
	}
}

void MapDrawerGL::DrawMonstersBodyParts(
	const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent)
{
	const std::vector<Model>& models = game_resources_->monsters_models;
	BindMonsters();
	// Body parts are drawn with every group enabled.
	monsters_program_.Uniform("enabled_groups_mask", 255);
	for (const MapState::MonsterBodyPart& part : map_state.GetMonstersBodyParts())
	{
		const uint32_t type = part.monster_type;
		// part_id is checked against both the gib geometry count and the model's submodels,
		// because it indexes both.
		if (type >= monsters_models_.size() || type >= models.size() || part.part_id >= c_monster_gibs_count ||
			part.part_id >= models[type].submodels.size())
			continue;
		const Submodel& submodel = models[type].submodels[part.part_id];
		uint32_t frame = 0;
		if (!GetAnimationFrame(submodel, part.animation, part.animation_frame, frame))
			continue;
		monsters_models_[type].texture.Bind(0);
		const ModelMatrices m = MakeModelMatrices(part.pos, part.angle + c_pi * 0.5f);
		DrawModel(monsters_program_, {&monsters_models_[type].gibs[part.part_id], &submodel, frame, m.model, m.lightmap,
			m.rotation}, transparent, frame_matrix, planes);
	}
}

void MapDrawerGL::DrawRockets(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent)
{
	const std::vector<Model>& models = game_resources_->rockets_models;
	const std::vector<RocketDescription>& descriptions = game_resources_->rockets_description;
	BindModelsGroup(rocket_models_, textures_[RocketModelsTexture], models_program_);
	for (const auto& [id, rocket] : map_state.GetRockets())
	{
		const uint32_t type = rocket.rocket_id;
		if (type >= rocket_models_.geometry.size() || type >= models.size())
			continue;
		// A rocket type with no description is lit by the floor lightmap.
		const bool fullbright = type < descriptions.size() && descriptions[type].fullbright;
		(fullbright ? map_light_.GetConstantLightTexture() : floor_lightmap_)->Bind(1);
		// angle[1] tilts about X, and angle[0], less a quarter turn, turns about Z.
		const ModelMatrices m = MakeTiltedMatrices(rocket.pos, rocket.angle[1], rocket.angle[0] - c_pi * 0.5f);
		DrawModel(models_program_, {&rocket_models_.geometry[type], &models[type], rocket.frame, m.model, m.lightmap,
			m.rotation}, transparent, frame_matrix, planes);
	}
}

void MapDrawerGL::DrawGibs(const MapState& map_state, const Mat4& frame_matrix, const ViewClipPlanes& planes, bool transparent)
{
	const std::vector<Model>& models = game_resources_->gibs_models;
	BindModelsGroup(gib_models_, textures_[GibModelsTexture], models_program_);
	for (const MapState::Gib& gib : map_state.GetGibs())
	{
		if (gib.gib_id >= gib_models_.geometry.size() || gib.gib_id >= models.size())
			continue;
		const ModelMatrices m = MakeTiltedMatrices(gib.pos, gib.angle1, gib.angle2);
		// Gibs are always drawn with frame 0.
		DrawModel(models_program_, {&gib_models_.geometry[gib.gib_id], &models[gib.gib_id], 0, m.model, m.lightmap,
			m.rotation}, transparent, frame_matrix, planes);
	}
}

} // namespace Varkhold
