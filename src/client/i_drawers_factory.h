/*
 * Declares the factory through which a renderer supplies its text, menu, HUD, map and minimap
 * drawers, each returned as a unique pointer owned by the caller.
 */
#pragma once

#include "client/i_hud_drawer.h"
#include "client/i_map_drawer.h"
#include "client/i_menu_drawer.h"
#include "client/i_minimap_drawer.h"
#include "client/i_text_drawer.h"

#include <memory>

namespace Varkhold
{

class SharedDrawers;

using ITextDrawerPtr = std::unique_ptr<ITextDrawer>;
using IMenuDrawerPtr = std::unique_ptr<IMenuDrawer>;
using IHudDrawerPtr = std::unique_ptr<IHudDrawer>;
using IMapDrawerPtr = std::unique_ptr<IMapDrawer>;
using IMinimapDrawerPtr = std::unique_ptr<IMinimapDrawer>;

// Each renderer supplies one; whoever asks for a drawer owns it.
class IDrawersFactory
{
public:
	virtual ~IDrawersFactory() = default;

	virtual ITextDrawerPtr CreateTextDrawer() = 0;
	virtual IMenuDrawerPtr CreateMenuDrawer() = 0;
	// Only the HUD drawer takes the shared drawers; HudDrawerBase keeps them in a shared pointer,
	// so it shares their ownership with the caller.
	virtual IHudDrawerPtr CreateHudDrawer(const std::shared_ptr<SharedDrawers>& shared_drawers) = 0;
	virtual IMapDrawerPtr CreateMapDrawer() = 0;
	virtual IMinimapDrawerPtr CreateMinimapDrawer() = 0;
};

using IDrawersFactoryPtr = std::shared_ptr<IDrawersFactory>;

} // namespace Varkhold
