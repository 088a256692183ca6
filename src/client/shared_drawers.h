#pragma once

#include "client/i_drawers_factory.h"

namespace Varkhold
{

// The menu and text drawers that host, console, menus, client and HUD share.
// Holders keep this object, so a video restart can replace the drawers
// without telling them.
class SharedDrawers
{
public:
	explicit SharedDrawers(IDrawersFactory& factory);
	~SharedDrawers();

	SharedDrawers(const SharedDrawers&) = delete;
	SharedDrawers& operator=(const SharedDrawers&) = delete;

	void Reload(IDrawersFactory& factory);
	// Nobody draws between Unload and Reload.
	void Unload();

	IMenuDrawer& GetMenu() const { return *menu_; }
	ITextDrawer& GetText() const { return *text_; }

private:
	IMenuDrawerPtr menu_;
	ITextDrawerPtr text_;
};

using SharedDrawersPtr = std::shared_ptr<SharedDrawers>;

} // namespace Varkhold
