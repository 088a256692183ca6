#pragma once

#include "client/i_drawers_factory.h"
#include "resources/game_resources.h"
#include "system/rendering_context.h"

#include <memory>

namespace Varkhold
{

class Settings;

// The software renderer's drawers, all writing into the window's software frame.
class DrawersFactorySoft final : public IDrawersFactory
{
public:
	DrawersFactorySoft(Settings& settings, std::shared_ptr<const GameResources> game_resources,
		const RenderingContextSoft& rendering_context);

	ITextDrawerPtr CreateTextDrawer() override;
	IMenuDrawerPtr CreateMenuDrawer() override;
	IHudDrawerPtr CreateHudDrawer(const std::shared_ptr<SharedDrawers>& shared_drawers) override;
	IMapDrawerPtr CreateMapDrawer() override;
	IMinimapDrawerPtr CreateMinimapDrawer() override;

private:
	Settings& settings_;
	const std::shared_ptr<const GameResources> game_resources_;
	const RenderingContextSoft rendering_context_;
};

// The frame's pixel for every palette index, in the frame's byte order, with
// alpha 255 except for the transparent index 255 (alpha 0).
std::shared_ptr<const ColorTable> MakeSoftColorTable(const Palette& palette, const ColorComponentPositions& positions);

} // namespace Varkhold
