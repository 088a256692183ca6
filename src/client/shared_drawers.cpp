/*
 * Owns the shared menu and text drawers. It creates both from a factory on construction and on
 * each Reload; Unload and the destructor release them.
 */
#include "client/shared_drawers.h"

namespace Varkhold
{

SharedDrawers::SharedDrawers(IDrawersFactory& factory)
{
	Reload(factory);
}

SharedDrawers::~SharedDrawers()
{
	text_.reset();
	menu_.reset();
}

void SharedDrawers::Reload(IDrawersFactory& factory)
{
	menu_ = factory.CreateMenuDrawer();
	text_ = factory.CreateTextDrawer();
}

void SharedDrawers::Unload()
{
	menu_.reset();
	text_.reset();
}

} // namespace Varkhold
