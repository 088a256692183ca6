#pragma once

#include "client/i_minimap_drawer.h"
#include "render_soft/draw_line.h"
#include "render_soft/frame_writer.h"

#include <memory>

namespace Varkhold
{

struct GameResources;
class Settings;

// The walls the player has seen, the player's arrow and a frame, as blended
// lines in the upper left part of the software frame.
class MinimapDrawerSoft final : public IMinimapDrawer
{
public:
	MinimapDrawerSoft(Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextSoft& rendering_context);

	void SetMap(const std::shared_ptr<const MapData>& map_data) override;
	void Draw(
		const MapState& map_state,
		const MinimapState& minimap_state,
		bool full_map,
		const Vec2& player_position,
		float view_angle) override;

private:
	const FrameWriter frame_;
	const std::shared_ptr<const GameResources> game_resources_;
	std::shared_ptr<const MapData> map_data_;
	LineState line_state_;
};

} // namespace Varkhold
