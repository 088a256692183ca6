#pragma once

#include "client/map_state.h"
#include "ogl/framebuffer.h"
#include "ogl/glsl_program.h"
#include "ogl/polygon_buffer.h"
#include "ogl/texture.h"
#include "render_gl/map_drawer_gl_programs.h"
#include "resources/game_resources.h"
#include "resources/map_data.h"
#include "system/rendering_context.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold
{

// The vertex of the walls lightmap lines: one line per wall side along its row.
struct WallLightmapVertex
{
	int16_t pos[2]; // cells * 256
	uint8_t lightmap_coord[2]; // column (32 texels each), row
	int8_t normal[2]; // unit vector * 126.5
};
static_assert(sizeof(WallLightmapVertex) == 8);

constexpr uint32_t c_walls_lightmap_columns = 64;
constexpr uint32_t c_walls_lightmap_rows = 64;

// Slot k of the walls lightmap: (k mod 64, k / 64); the rows end at 4096 walls,
// later walls share the last slot rather than point past the texture.
void GetWallLightmapSlot(uint32_t k, uint8_t out[2]);

// (y0 - y1, x1 - x0) normalised, as signed bytes.
void MakeWallNormal(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int8_t out[2]);

// Static walls (two vertices each), the back sides of walls lit from both sides,
// then four vertices per dynamic wall (front, then back).
std::vector<WallLightmapVertex> BuildWallsLightmapVertices(const MapData& map, uint32_t& out_first_dynamic_vertex);

// The three lights along a model light source's beam.
void ModelLightSourceToLights(const MapState::ModelLightSource& source, MapData::Light out[3]);

// Rockets that glow, light flashes, light sources and model lights of this frame.
void CollectFrameLights(const MapState& map_state, const GameResources& resources, std::vector<MapData::Light>& out);

// Static walls whose texture id is at most 86 and that have a texture cast shadows:
// two int16 * 256 positions each.
std::vector<int16_t> BuildShadowLines(const MapData& map);

// The lightmaps the level's programs sample: the level's own with static light,
// or floor and wall lightmaps lit on the GPU with dynamic lighting.
class MapLight
{
public:
	MapLight(std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& context, bool dynamic_lighting);
	~MapLight();
	MapLight(const MapLight&) = delete;
	MapLight& operator=(const MapLight&) = delete;

	void SetMap(std::shared_ptr<const MapData> map_data);
	// Leaves the screen framebuffer bound.
	void Update(const MapState& map_state);

	const Texture* GetFloorLightmap() const;
	const Texture* GetWallsLightmap() const;
	const Texture* GetConstantLightTexture() const { return &constant_light_; }
	// Dynamic walls relit by the last Update because they moved.
	uint32_t GetRelitWallsCount() const { return relit_walls_; }

	// The (column, row) of the wall's first vertex; untouched without dynamic lighting.
	void GetStaticWallLightmapCoord(uint32_t static_wall_index, uint8_t out[2]) const;
	void GetDynamicWallLightmapCoord(uint32_t dynamic_wall_index, uint8_t out[2]) const;

private:
	void PrepareWallsLightmapGeometry(const MapData& map);
	void DrawStaticLights(const MapData& map);
	void DrawLight(const MapData::Light& light);
	void DrawWallsLight(const MapData::Light& light);
	void SetWallsLightUniforms(const MapData::Light& light);
	void UpdateDynamicWallsLightmap(const MapState& map_state);
	void RelightWall(const MapData& map, uint32_t wall);
	void DrawFullscreenQuad() const;

	const std::shared_ptr<const GameResources> game_resources_;
	const bool dynamic_lighting_;
	Texture constant_light_;
	Texture level_lightmap_;
	Texture ambient_light_;
	Framebuffer static_floor_lightmap_;
	Framebuffer dynamic_floor_lightmap_;
	Framebuffer static_walls_lightmap_;
	Framebuffer dynamic_walls_lightmap_;
	std::vector<WallLightmapVertex> walls_vertices_;
	PolygonBuffer walls_buffer_;
	uint32_t first_static_wall_vertex_ = 0;
	uint32_t first_dynamic_wall_vertex_ = 0;
	Framebuffer shadow_map_;
	GLSLProgram light_program_;
	GLSLProgram ambient_light_program_;
	GLSLProgram walls_light_program_;
	GLSLProgram walls_ambient_light_program_;
	GLSLProgram texture_copy_program_;
	GLSLProgram shadow_map_program_;
	std::shared_ptr<const MapData> map_data_;
	std::vector<bool> moved_walls_;
	uint32_t relit_walls_ = 0;
	std::vector<MapData::Light> frame_lights_;
	EmptyVertexArray empty_vertex_array_;
};

} // namespace Varkhold
