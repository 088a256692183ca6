// Per-frame lighting: the level result copied, raised to the ambient light and
// lit by the lights of the moment; moved dynamic walls relit by the level lights.

#include "render_gl/map_lighting_gl.h"

#include "common/math_utils.h"
#include "ogl/gl_functions.h"
#include "render_gl/map_lighting_gl_states.h"

#include <algorithm>

namespace Varkhold
{

namespace
{

// Each dynamic wall has a front line then a back line, two vertices each, as
// BuildWallsLightmapVertices lays them out.
constexpr uint32_t c_vertices_per_dynamic_wall = 4;

// Must round exactly as the geometry file's ToFixed does, or unmoved walls would compare unequal
// and be relit every frame.
int16_t ToFixed(float cells)
{
	return int16_t(std::clamp(cells * 256.0f, -32768.0f, 32767.0f));
}

} // namespace

// Moved walls are relit into the static walls lightmap first, so the copies below already carry
// them. Each dynamic lightmap is then rebuilt from its static one, raised to the ambient light and
// summed with the frame's lights.
void MapLight::Update(const MapState& map_state)
{
	relit_walls_ = 0;
	if (!dynamic_lighting_ || map_data_ == nullptr)
		return;
	UpdateDynamicWallsLightmap(map_state);
	CollectFrameLights(map_state, *game_resources_, frame_lights_);

	shadow_map_.Bind();
	ApplyGLState(c_no_blend_light_state);
	// The shadow map is left clear, with no shadow lines drawn, while the frame's lights are
	// drawn.
	glClear(GL_COLOR_BUFFER_BIT);

	dynamic_floor_lightmap_.Bind();
	ApplyGLState(c_no_blend_light_state);
	texture_copy_program_.Bind();
	static_floor_lightmap_.GetTextures().front().Bind(0);
	texture_copy_program_.Uniform("tex", 0);
	// Copying the static result every frame keeps frame lights from piling up across frames.
	DrawFullscreenQuad();

	ApplyGLState(c_additive_light_state);
	ambient_light_program_.Bind();
	ambient_light_.Bind(0);
	ambient_light_program_.Uniform("tex", 0);
	// GL_MAX keeps the brighter of texel and ambient: 0.3 under ambient 0.5 becomes 0.5, while 0.7
	// stays. The add equation returns for the lights.
	glBlendEquation(GL_MAX);
	DrawFullscreenQuad();
	glBlendEquation(GL_FUNC_ADD);

	light_program_.Bind();
	for (const MapData::Light& light : frame_lights_)
		DrawLight(light);

	dynamic_walls_lightmap_.Bind();
	ApplyGLState(c_no_blend_light_state);
	texture_copy_program_.Bind();
	static_walls_lightmap_.GetTextures().front().Bind(0);
	texture_copy_program_.Uniform("tex", 0);
	DrawFullscreenQuad();

	ApplyGLState(c_additive_light_state);
	walls_ambient_light_program_.Bind();
	ambient_light_.Bind(0);
	walls_ambient_light_program_.Uniform("tex", 0);
	glBlendEquation(GL_MAX);
	walls_buffer_.Draw();
	glBlendEquation(GL_FUNC_ADD);

	walls_light_program_.Bind();
	for (const MapData::Light& light : frame_lights_)
		DrawWallsLight(light);

	BindScreenFramebuffer();
}

void MapLight::UpdateDynamicWallsLightmap(const MapState& map_state)
{
	const MapState::DynamicWalls& walls = map_state.GetDynamicWalls();
	// The map state mirrors the level's walls; never index past the vertices made for them.
	const uint32_t count = uint32_t(std::min(walls.size(), map_data_->dynamic_walls.size()));
	moved_walls_.assign(count, false);
	// lowest equal to count means no wall moved.
	uint32_t lowest = count, highest = 0;
	for (uint32_t j = 0; j < count; ++j)
	{
		WallLightmapVertex* const v = &walls_vertices_[first_dynamic_wall_vertex_ + j * c_vertices_per_dynamic_wall];
		const int16_t ends[2][2] = {{ToFixed(walls[j].vert_pos[0].x), ToFixed(walls[j].vert_pos[0].y)},
			{ToFixed(walls[j].vert_pos[1].x), ToFixed(walls[j].vert_pos[1].y)}};
		// Only the front vertices are compared, since all four are rewritten together.
		if (ends[0][0] == v[0].pos[0] && ends[0][1] == v[0].pos[1] && ends[1][0] == v[1].pos[0] && ends[1][1] == v[1].pos[1])
			continue;
		moved_walls_[j] = true;
		lowest = std::min(lowest, j);
		highest = std::max(highest, j);
		int8_t normal[2];
		MakeWallNormal(ends[0][0], ends[0][1], ends[1][0], ends[1][1], normal);
		for (uint32_t k = 0; k < c_vertices_per_dynamic_wall; ++k)
		{
			// k & 1 gives end 0 to vertices 0 and 2 and end 1 to vertices 1 and 3. The back pair
			// gets the negated normal, and lightmap coordinates keep their slot.
			v[k].pos[0] = ends[k & 1][0];
			v[k].pos[1] = ends[k & 1][1];
			const int8_t sign = k < 2 ? 1 : -1;
			v[k].normal[0] = int8_t(sign * normal[0]);
			v[k].normal[1] = int8_t(sign * normal[1]);
		}
	}
	if (lowest == count)
		return;

	const uint32_t first = first_dynamic_wall_vertex_ + lowest * c_vertices_per_dynamic_wall;
	// One upload spans lowest to highest, including unmoved walls between them. Moved walls 2 and
	// 5 give 16 vertices starting at first_dynamic_wall_vertex_ + 8.
	const uint32_t vertex_count = (highest - lowest + 1) * c_vertices_per_dynamic_wall;
	walls_buffer_.VertexSubData(&walls_vertices_[first], vertex_count * sizeof(WallLightmapVertex),
		first * sizeof(WallLightmapVertex));

	shadow_map_.Bind();
	ApplyGLState(c_no_blend_light_state);
	glClear(GL_COLOR_BUFFER_BIT);
	// Relit into the static lightmap, so the result persists until the wall moves again.
	static_walls_lightmap_.Bind();
	walls_light_program_.Bind();
	// Bound so that the raw glDrawArrays calls in RelightWall read these vertices.
	walls_buffer_.Bind();
	for (uint32_t i = lowest; i <= highest; ++i)
		if (moved_walls_[i])
		{
			RelightWall(*map_data_, i);
			++relit_walls_;
		}
	BindScreenFramebuffer();
}

// Draws the wall's four vertices once with zero power and no blending to overwrite its old strip.
// It then adds each level light whose outer radius reaches the front segment; a NaN distance does
// not skip a light.
void MapLight::RelightWall(const MapData& map, uint32_t wall)
{
	const GLint first = GLint(first_dynamic_wall_vertex_ + wall * c_vertices_per_dynamic_wall);
	const WallLightmapVertex* const v = &walls_vertices_[size_t(first)];
	// Clear the strip with no light first.
	ApplyGLState(c_no_blend_light_state);
	shadow_map_.GetTextures().front().Bind(0);
	walls_light_program_.Uniform("shadowmap", 0);
	walls_light_program_.Uniform("light_pos", Vec2(0.0f, 0.0f));
	walls_light_program_.Uniform("light_power", 0.0f);
	walls_light_program_.Uniform("max_light_level", 0.0f);
	walls_light_program_.Uniform("min_radius", 0.5f);
	walls_light_program_.Uniform("max_radius", 1.0f);
	glDrawArrays(GL_LINES, first, c_vertices_per_dynamic_wall);

	ApplyGLState(c_additive_light_state);
	const Vec2 end0(float(v[0].pos[0]) / 256.0f, float(v[0].pos[1]) / 256.0f);
	const Vec2 end1(float(v[1].pos[0]) / 256.0f, float(v[1].pos[1]) / 256.0f);
	for (const MapData::Light& light : map.lights)
		if (!(DistanceToSegment(Vec2(light.x, light.y), end0, end1) > light.outer_radius))
		{
			SetWallsLightUniforms(light);
			glDrawArrays(GL_LINES, first, c_vertices_per_dynamic_wall);
		}
}

} // namespace Varkhold
