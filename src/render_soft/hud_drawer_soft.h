#pragma once

#include "client/hud_drawer_base.h"
#include "client/shared_drawers.h"
#include "render_soft/frame_writer.h"
#include "resources/picture.h"

namespace Varkhold
{

// The big status bar with weapon icon and numbers, and the crosshair, written
// into the software frame; messages and the small HUD come from the base.
class HudDrawerSoft final : public HudDrawerBase
{
public:
	HudDrawerSoft(
		std::shared_ptr<const GameResources> game_resources,
		const RenderingContextSoft& rendering_context,
		std::shared_ptr<SharedDrawers> shared_drawers);

	void DrawCrosshair() override;
	void DrawHud(bool minimap_shown, const char* map_name) override;

private:
	// Reads a CEL picture; a missing or damaged one stays empty and is not drawn.
	void LoadPicture(const char* file_name, CelPicture& out);
	// Each index other than 255 becomes a scale x scale block.
	void DrawPicture(int64_t x, int64_t y, const uint8_t* pixels, uint32_t stride, uint32_t width, uint32_t height);
	// x: the right edge of the number.
	void DrawNumber(int64_t x, uint32_t value, uint32_t warning_threshold);

	const FrameWriter frame_;
	CelPicture crosshair_picture_;
	CelPicture weapon_icons_picture_;
	CelPicture digits_picture_;
	CelPicture status_bar_picture_;
};

} // namespace Varkhold
