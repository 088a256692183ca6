/*
 * Declares the OpenGL drawers factory, which holds what the drawer constructors need and passes it
 * to each one on request.
 */
#pragma once

#include "client/i_drawers_factory.h"
#include "resources/game_resources.h"
#include "system/rendering_context.h"

#include <memory>

namespace Varkhold
{

class Settings;

// The OpenGL renderer's drawers; made once the window's OpenGL context exists.
class DrawersFactoryGL final : public IDrawersFactory
{
public:
	DrawersFactoryGL(Settings& settings, std::shared_ptr<const GameResources> game_resources, const RenderingContextGL& rendering_context);

	ITextDrawerPtr CreateTextDrawer() override;
	IMenuDrawerPtr CreateMenuDrawer() override;
	IHudDrawerPtr CreateHudDrawer(const std::shared_ptr<SharedDrawers>& shared_drawers) override;
	IMapDrawerPtr CreateMapDrawer() override;
	IMinimapDrawerPtr CreateMinimapDrawer() override;

private:
	// A reference, so the Settings object must live longer than the factory.
	Settings& settings_;
	const std::shared_ptr<const GameResources> game_resources_;
	// Held by value, so the caller's context may go away once construction is done.
	const RenderingContextGL rendering_context_;
};

} // namespace Varkhold
