// Lighting set-up: textures, framebuffers and programs, and the level's lights
// rendered once per level with their shadows.

#include "render_gl/map_lighting_gl.h"

#include "ogl/gl_functions.h"
#include "ogl/gl_state.h"
#include "render_gl/map_drawer_gl_programs.h"
#include "render_gl/map_lighting_gl_states.h"

#include <cmath>
#include <cstddef>

namespace Varkhold
{

namespace
{

constexpr uint32_t c_floor_lightmap_size = 1024; // 16 texels per cell
// 64 columns of 32 texels across and 64 rows one texel tall, matching c_walls_lightmap_columns and
// c_walls_lightmap_rows.
constexpr uint32_t c_walls_lightmap_width = 2048;
constexpr uint32_t c_walls_lightmap_height = 64;
constexpr uint32_t c_shadow_map_size = 1024;

// Level position to lightmap clip space: Scale(1/32) x Translate(-1, -1, 0).
Mat4 LevelToLightmap()
{
	// Level x = 0, 32 and 64 map to -1, 0 and 1.
	Mat4 scale, shift;
	scale.Scale(1.0f / 32.0f);
	shift.Translate(Vec3(-1.0f, -1.0f, 0.0f));
	return scale * shift;
}

// A 4x4 texture of one value: 128 in RGBA8 with dynamic lighting, 255 in R8 without. These are the
// formats of the floor lightmaps in each mode; the 64 bytes cover the RGBA case.
Texture MakeConstantLight(bool dynamic_lighting)
{
	const std::vector<uint8_t> bytes(4 * 4 * 4, dynamic_lighting ? 128 : 255);
	Texture texture(dynamic_lighting ? PixelFormat::RGBA8 : PixelFormat::R8, 4, 4, bytes.data());
	texture.SetFiltration(TextureFiltration::Nearest, TextureFiltration::Nearest);
	return texture;
}

Texture MakeR8Texture(uint32_t size, const uint8_t* data)
{
	Texture texture(PixelFormat::R8, size, size, data);
	texture.SetFiltration(TextureFiltration::Nearest, TextureFiltration::Nearest);
	return texture;
}

} // namespace

// Only dynamic lighting needs framebuffers and programs; without it, SetMap just uploads the
// level's lightmap. Each static lightmap holds the level's lights, drawn once per map, and Update
// copies it into the matching dynamic one before adding the frame's lights.
MapLight::MapLight(
	std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& context, bool dynamic_lighting)
	: game_resources_(std::move(game_resources)), dynamic_lighting_(dynamic_lighting),
	  constant_light_(MakeConstantLight(dynamic_lighting))
{
	if (!dynamic_lighting_)
		return;
	static_floor_lightmap_ = Framebuffer({PixelFormat::RGBA8}, PixelFormat::Unknown, c_floor_lightmap_size, c_floor_lightmap_size);
	dynamic_floor_lightmap_ = Framebuffer({PixelFormat::RGBA8}, PixelFormat::Unknown, c_floor_lightmap_size, c_floor_lightmap_size);
	static_walls_lightmap_ = Framebuffer({PixelFormat::R8}, PixelFormat::Unknown, c_walls_lightmap_width, c_walls_lightmap_height);
	dynamic_walls_lightmap_ = Framebuffer({PixelFormat::R8}, PixelFormat::Unknown, c_walls_lightmap_width, c_walls_lightmap_height);
	shadow_map_ = Framebuffer({PixelFormat::R8}, PixelFormat::Unknown, c_shadow_map_size, c_shadow_map_size);

	const GLSLVersion& version = context.glsl_version;
	// Locations 0, 1 and 2 match the attribute pointers set on walls_buffer_; the shadow program's
	// pos at 0 matches the shadow lines.
	const AttribLocations wall_attributes{{"pos", 0}, {"lightmap_coord", 1}, {"normal", 2}};
	MakeProgram(light_program_, {"light_v.glsl", "light_f.glsl"}, version, {}, {});
	MakeProgram(ambient_light_program_, {"ambient_light_v.glsl", "ambient_light_f.glsl"}, version, {}, {});
	MakeProgram(walls_light_program_, {"walls_light_v.glsl", "walls_light_f.glsl"}, version, {}, wall_attributes);
	MakeProgram(walls_ambient_light_program_, {"walls_light_v.glsl", "walls_ambient_light_f.glsl"}, version, {}, wall_attributes);
	MakeProgram(texture_copy_program_, {"texture_copy_v.glsl", "texture_copy_f.glsl"}, version, {}, {});
	MakeProgram(shadow_map_program_, {"shadowmap_v.glsl", "shadowmap_f.glsl", "shadowmap_g.glsl"}, version, {}, {{"pos", 0}});
}

MapLight::~MapLight() = default;

// Without dynamic lighting, floor and walls share level_lightmap_, which has content only after
// SetMap.
const Texture* MapLight::GetFloorLightmap() const
{
	return dynamic_lighting_ ? &dynamic_floor_lightmap_.GetTextures().front() : &level_lightmap_;
}

const Texture* MapLight::GetWallsLightmap() const
{
	return dynamic_lighting_ ? &dynamic_walls_lightmap_.GetTextures().front() : &level_lightmap_;
}

void MapLight::GetStaticWallLightmapCoord(uint32_t static_wall_index, uint8_t out[2]) const
{
	if (dynamic_lighting_)
		GetWallLightmapSlot(static_wall_index, out);
}

// Dynamic walls take the slots after all static walls, as BuildWallsLightmapVertices assigns them.
// With 100 static walls, dynamic wall 3 is slot 103, (39, 1).
void MapLight::GetDynamicWallLightmapCoord(uint32_t dynamic_wall_index, uint8_t out[2]) const
{
	if (dynamic_lighting_ && map_data_ != nullptr)
		GetWallLightmapSlot(uint32_t(map_data_->static_walls.size()) + dynamic_wall_index, out);
}

// An unchanged map pointer returns early, so the level's lights are drawn only when the map
// changes. The wall geometry must exist before DrawStaticLights draws walls_buffer_, and that pass
// leaves a light framebuffer bound, hence the screen rebind.
void MapLight::SetMap(std::shared_ptr<const MapData> map_data)
{
	if (map_data == map_data_)
		return;
	map_data_ = std::move(map_data);
	const MapData& map = *map_data_;
	if (!dynamic_lighting_)
	{
		level_lightmap_ = MakeR8Texture(MapData::c_lightmap_size, map.lightmap);
		return;
	}
	PrepareWallsLightmapGeometry(map);
	DrawStaticLights(map);
	BindScreenFramebuffer();
	ambient_light_ = MakeR8Texture(MapData::c_size, map.ambient_lightmap);
}

// The buffer is replaced before refilling, and moved_walls_ gets one flag per dynamic wall. Each
// wall side is a GL_LINES pair with fixed-point positions, byte lightmap coordinates and
// normalised signed normals.
void MapLight::PrepareWallsLightmapGeometry(const MapData& map)
{
	walls_vertices_ = BuildWallsLightmapVertices(map, first_dynamic_wall_vertex_);
	first_static_wall_vertex_ = 0;
	walls_buffer_ = PolygonBuffer();
	moved_walls_.assign(map.dynamic_walls.size(), false);
	if (walls_vertices_.empty())
		return;
	walls_buffer_.VertexData(
		walls_vertices_.data(), unsigned(walls_vertices_.size() * sizeof(WallLightmapVertex)), sizeof(WallLightmapVertex));
	walls_buffer_.SetPrimitiveType(GL_LINES);
	walls_buffer_.VertexAttribPointer(0, 2, GL_SHORT, false, offsetof(WallLightmapVertex, pos));
	walls_buffer_.VertexAttribPointer(1, 2, GL_UNSIGNED_BYTE, false, offsetof(WallLightmapVertex, lightmap_coord));
	walls_buffer_.VertexAttribPointer(2, 2, GL_BYTE, true, offsetof(WallLightmapVertex, normal));
}

// Both static lightmaps are cleared once. Then, for each light, the shadow map is cleared and the
// shadow lines are drawn into it inside a square around the light. The light is then added to the
// floor and walls lightmaps, which sample that shadow map.
void MapLight::DrawStaticLights(const MapData& map)
{
	const std::vector<int16_t> lines = BuildShadowLines(map);
	PolygonBuffer shadow_lines;
	if (!lines.empty())
	{
		// Stride 4: each vertex is two int16 values.
		shadow_lines.VertexData(lines.data(), unsigned(lines.size() * sizeof(int16_t)), 4);
		shadow_lines.VertexAttribPointer(0, 2, GL_SHORT, false, 0);
		shadow_lines.SetPrimitiveType(GL_LINES);
	}

	for (Framebuffer* framebuffer : {&static_floor_lightmap_, &static_walls_lightmap_})
	{
		framebuffer->Bind();
		ApplyGLState(c_no_blend_light_state);
		glClear(GL_COLOR_BUFFER_BIT);
	}

	const Mat4 level_to_lightmap = LevelToLightmap();
	Mat4 fixed_scale;
	fixed_scale.Scale(1.0f / 256.0f);
	for (const MapData::Light& light : map.lights)
	{
		// Written as !(power > 1) so that a NaN power is skipped too.
		if (!(light.power > 1.0f))
			continue;
		shadow_map_.Bind();
		ApplyGLState(c_no_blend_light_state);
		glClear(GL_COLOR_BUFFER_BIT);
		shadow_map_program_.Bind();
		// 1/256 undoes the fixed point of the shadow lines before the level-to-lightmap step. The
		// light goes through the same step, so a light at (48, 16) lands at (0.5, -0.5).
		shadow_map_program_.Uniform("view_matrix", fixed_scale * level_to_lightmap);
		const Vec3 light_in_lightmap = Vec3(light.x, light.y, 0.0f) * level_to_lightmap;
		shadow_map_program_.Uniform("light_pos", Vec2(light_in_lightmap.x, light_in_lightmap.y));
		shadow_map_program_.Uniform("offset", 3.0f / float(c_shadow_map_size));

		// Only the square around the light's reach is drawn.
		const int s = int(c_shadow_map_size / MapData::c_size);
		// r is the clamped outer radius in texels plus a 4-texel margin, and the clamps keep the
		// ints in range. With s = 16, radius 2 and a light at (10, 20), r = 36 and the 72-texel
		// square starts at (124, 284).
		const int r = int(std::trunc(std::clamp(light.outer_radius, 0.0f, 128.0f) * float(s))) + 4;
		glScissor(int(std::trunc(float(s) * std::clamp(light.x, -64.0f, 128.0f))) - r,
			int(std::trunc(float(s) * std::clamp(light.y, -64.0f, 128.0f))) - r, 2 * r, 2 * r);
		glEnable(GL_SCISSOR_TEST);
		shadow_lines.Draw();
		glDisable(GL_SCISSOR_TEST);

		// Additive blending sums this light onto the earlier ones.
		ApplyGLState(c_additive_light_state);
		static_floor_lightmap_.Bind();
		light_program_.Bind();
		DrawLight(light);
		static_walls_lightmap_.Bind();
		walls_light_program_.Bind();
		DrawWallsLight(light);
	}
}

// The quad covers the outer radius plus one floor-lightmap texel in cells. The view matrix equals
// the world placement followed by LevelToLightmap, since x / 32 - 1 = (x - 32) / 32. Walls get
// 3/640 where the floor gets 1/320, so power 320 gives 1.0 on the floor and 1.5 on walls.
void MapLight::DrawLight(const MapData::Light& light)
{
	shadow_map_.GetTextures().front().Bind(0);
	light_program_.Uniform("shadowmap", 0);
	const float s = float(MapData::c_size) / float(c_floor_lightmap_size) + light.outer_radius;
	Mat4 scale, shift;
	scale.Scale(s);
	shift.Translate(Vec3(light.x, light.y, 0.0f));
	light_program_.Uniform("world_matrix", scale * shift);
	scale.Scale(s / 32.0f);
	shift.Translate(Vec3((light.x - 32.0f) / 32.0f, (light.y - 32.0f) / 32.0f, 0.0f));
	light_program_.Uniform("view_matrix", scale * shift);
	light_program_.Uniform("light_pos", Vec2(light.x, light.y));
	light_program_.Uniform("light_power", light.power / 320.0f);
	light_program_.Uniform("max_light_level", light.max_light_level / 320.0f);
	light_program_.Uniform("min_radius", light.inner_radius);
	light_program_.Uniform("max_radius", light.outer_radius);
	DrawFullscreenQuad();
}

void MapLight::SetWallsLightUniforms(const MapData::Light& light)
{
	walls_light_program_.Uniform("light_pos", Vec2(light.x, light.y));
	walls_light_program_.Uniform("light_power", light.power * 3.0f / 640.0f);
	walls_light_program_.Uniform("max_light_level", light.max_light_level * 3.0f / 640.0f);
	walls_light_program_.Uniform("min_radius", light.inner_radius);
	walls_light_program_.Uniform("max_radius", light.outer_radius);
}

// Reads whatever the shadow map holds, so the light's shadows must be drawn into it first.
void MapLight::DrawWallsLight(const MapData::Light& light)
{
	shadow_map_.GetTextures().front().Bind(0);
	walls_light_program_.Uniform("shadowmap", 0);
	SetWallsLightUniforms(light);
	walls_buffer_.Draw();
}

// Six vertices with the empty vertex array; the bound program makes the positions.
void MapLight::DrawFullscreenQuad() const
{
	empty_vertex_array_.Bind();
	glDrawArrays(GL_TRIANGLES, 0, 6);
}

} // namespace Varkhold
