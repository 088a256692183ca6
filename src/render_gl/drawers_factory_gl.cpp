/*
 * Hands out the OpenGL drawers, each built from the settings, shared resources and rendering
 * context that the factory keeps. Every call makes a new drawer, owned by the returned pointer.
 */
#include "render_gl/drawers_factory_gl.h"

#include "render_gl/hud_drawer_gl.h"
#include "render_gl/map_drawer_gl.h"
#include "render_gl/menu_drawer_gl.h"
#include "render_gl/minimap_drawer_gl.h"
#include "render_gl/text_drawer_gl.h"

namespace Varkhold
{

// The resources pointer is moved into the member and the context is copied, so only the settings
// must outlive the factory.
DrawersFactoryGL::DrawersFactoryGL(
	Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& rendering_context)
	: settings_(settings)
	, game_resources_(std::move(game_resources))
	, rendering_context_(rendering_context)
{
}

ITextDrawerPtr DrawersFactoryGL::CreateTextDrawer()
{
	return std::make_unique<TextDrawerGL>(rendering_context_, game_resources_);
}

IMenuDrawerPtr DrawersFactoryGL::CreateMenuDrawer()
{
	return std::make_unique<MenuDrawerGL>(settings_, rendering_context_, game_resources_);
}

// Only the HUD drawer gets the shared drawers. Each drawer constructor takes its arguments in its
// own order, so match the declarations when changing these calls.
IHudDrawerPtr DrawersFactoryGL::CreateHudDrawer(const std::shared_ptr<SharedDrawers>& shared_drawers)
{
	return std::make_unique<HudDrawerGL>(settings_, game_resources_, rendering_context_, shared_drawers);
}

IMapDrawerPtr DrawersFactoryGL::CreateMapDrawer()
{
	return std::make_unique<MapDrawerGL>(settings_, game_resources_, rendering_context_);
}

IMinimapDrawerPtr DrawersFactoryGL::CreateMinimapDrawer()
{
	return std::make_unique<MinimapDrawerGL>(settings_, game_resources_, rendering_context_);
}

} // namespace Varkhold
