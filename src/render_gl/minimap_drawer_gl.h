/*
 * Declares the GL automap drawer, which owns two raw texture names and so cannot be copied; SetMap
 * must be called before Draw shows anything.
 */
#pragma once

#include "client/i_minimap_drawer.h"
#include "common/vec.h"
#include "ogl/glsl_program.h"
#include "ogl/polygon_buffer.h"
#include "system/rendering_context.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Varkhold
{

class Settings;
struct GameResources;
class MapState;
class MinimapState;

// The automap as lines: walls seen so far, the player's arrow and a frame.
class MinimapDrawerGL final : public IMinimapDrawer
{
public:
	MinimapDrawerGL(Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& rendering_context);
	~MinimapDrawerGL() override;
	MinimapDrawerGL(const MinimapDrawerGL&) = delete;
	MinimapDrawerGL& operator=(const MinimapDrawerGL&) = delete;

	void SetMap(const std::shared_ptr<const MapData>& map_data) override;
	void Draw(const MapState& map_state, const MinimapState& minimap_state, bool full_map, const Vec2& player_position,
		float view_angle) override;

private:
	void UpdateDynamicWalls(const MapState& map_state);
	void UpdateVisibility(const MinimapState& minimap_state, bool full_map);
	void SetColor(uint8_t palette_index);
	static void SetUpVisibilityTexture(uint32_t texture, size_t size, const uint8_t* bytes);

	const std::shared_ptr<const GameResources> game_resources_;
	// Stored by value, so the layout always uses the viewport size from construction.
	const RenderingContextGL rendering_context_;
	// Raw GL texture names owned by this object and deleted in its destructor.
	uint32_t visibility_texture_ = 0;
	uint32_t all_visible_texture_ = 0;
	std::shared_ptr<const MapData> map_data_;
	GLSLProgram program_;
	PolygonBuffer lines_;
	// Dynamic wall endpoints, two per wall, in map order.
	std::vector<Vec2> dynamic_walls_points_;
	std::vector<uint8_t> visibility_;
	// Vertex offsets of each range in lines_, set by SetMap.
	uint32_t static_walls_first_vertex_ = 0;
	uint32_t dynamic_walls_first_vertex_ = 0;
	uint32_t arrow_first_vertex_ = 0;
	uint32_t frame_first_vertex_ = 0;
};

} // namespace Varkhold
