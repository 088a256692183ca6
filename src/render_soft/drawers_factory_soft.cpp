/*
 * Builds each drawer of the software renderer from the settings, game resources and rendering
 * context held since construction, returning every drawer as its own owning pointer, and turns a
 * palette into the frame's colour table.
 */
#include "render_soft/drawers_factory_soft.h"

#include "render_soft/hud_drawer_soft.h"
#include "render_soft/map_drawer_soft.h"
#include "render_soft/menu_drawer_soft.h"
#include "render_soft/minimap_drawer_soft.h"
#include "render_soft/text_drawer_soft.h"

namespace Varkhold
{

// Only a reference to the settings is kept, so they must outlive the factory and every drawer
// given them. The rendering context is copied into a member.
DrawersFactorySoft::DrawersFactorySoft(
	Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextSoft& rendering_context)
	: settings_(settings), game_resources_(std::move(game_resources)), rendering_context_(rendering_context)
{
}

ITextDrawerPtr DrawersFactorySoft::CreateTextDrawer()
{
	return std::make_unique<TextDrawerSoft>(rendering_context_, game_resources_);
}

IMenuDrawerPtr DrawersFactorySoft::CreateMenuDrawer()
{
	return std::make_unique<MenuDrawerSoft>(rendering_context_, game_resources_);
}

// The shared drawers are passed through to the HUD drawer unchanged.
IHudDrawerPtr DrawersFactorySoft::CreateHudDrawer(const std::shared_ptr<SharedDrawers>& shared_drawers)
{
	return std::make_unique<HudDrawerSoft>(game_resources_, rendering_context_, shared_drawers);
}

IMapDrawerPtr DrawersFactorySoft::CreateMapDrawer()
{
	return std::make_unique<MapDrawerSoft>(settings_, game_resources_, rendering_context_);
}

IMinimapDrawerPtr DrawersFactorySoft::CreateMinimapDrawer()
{
	return std::make_unique<MinimapDrawerSoft>(settings_, game_resources_, rendering_context_);
}

// Each of the 256 entries reads red, green and blue from palette[i * 3 + 0..2], so the palette
// needs 768 bytes. Each component is shifted by 8 times its position. For example, with red 2,
// green 1, blue 0 and alpha 3, red lands in bits 16-23 and alpha in bits 24-31.
std::shared_ptr<const ColorTable> MakeSoftColorTable(const Palette& palette, const ColorComponentPositions& positions)
{
	auto table = std::make_shared<ColorTable>();
	for (uint32_t i = 0; i < 256; ++i)
	{
		const uint32_t alpha = i == 255 ? 0 : 255;
		(*table)[i] = (uint32_t(palette[i * 3 + 0]) << (8 * positions.red)) |
			(uint32_t(palette[i * 3 + 1]) << (8 * positions.green)) |
			(uint32_t(palette[i * 3 + 2]) << (8 * positions.blue)) | (alpha << (8 * positions.alpha));
	}
	return table;
}

} // namespace Varkhold
