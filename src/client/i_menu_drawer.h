/*
 * Interface through which menus and the console ask for viewport size, scales and picture sizes,
 * and draw their backgrounds, menu pictures, loading and pause screens with the renderer's drawer.
 */
#pragma once

#include "resources/picture.h"
#include "system/rendering_context.h"

#include <cstdint>

namespace Varkhold
{

class IMenuDrawer
{
public:
	// Passed to GetPictureSize and DrawMenuPicture to choose one of the menu pictures.
	enum class MenuPicture : uint32_t
	{
		Main = 0,
		NewGame = 1,
		Network = 2,
	};

	// Colour of one picture row in DrawMenuPicture, so a menu can mark its current row and rows
	// that cannot be chosen.
	enum class PictureColor : uint32_t
	{
		Normal = 0,
		Current = 1,
		Unavailable = 2,
	};

	virtual ~IMenuDrawer() = default;

	virtual ViewportSize GetViewportSize() = 0;
	virtual uint32_t GetMenuScale() = 0;
	virtual uint32_t GetConsoleScale() = 0;
	virtual PictureSize GetPictureSize(MenuPicture picture) = 0;

	virtual void DrawMenuBackground(int x, int y, uint32_t width, uint32_t height) = 0;
	// row_colors: one entry per row of the picture.
	virtual void DrawMenuPicture(int x, int y, MenuPicture picture, const PictureColor* row_colors) = 0;
	// position: 0 closed to 1 open.
	virtual void DrawConsoleBackground(float position) = 0;
	virtual void DrawLoading(float progress) = 0;
	virtual void DrawPaused() = 0;
	virtual void DrawGameBackground() = 0;
	virtual void DrawBriefBar() = 0;
	virtual void DrawPlayerTorso(int x, int y, uint8_t color) = 0;
};

} // namespace Varkhold
