#pragma once

#include "client/i_menu_drawer.h"
#include "render_soft/frame_writer.h"
#include "resources/picture.h"

#include <memory>

namespace Varkhold
{

struct GameResources;

// Menu panels and pictures, console background, loading bar, pause picture,
// game background, brief bar and player torso, written into the software frame.
// A picture that failed to load is not drawn; every write is cut at the viewport.
class MenuDrawerSoft final : public IMenuDrawer
{
public:
	static constexpr uint32_t c_menu_pictures_count = 3;
	static constexpr uint32_t c_menu_picture_row_height = 20;

	MenuDrawerSoft(const RenderingContextSoft& rendering_context, const std::shared_ptr<const GameResources>& game_resources);

	ViewportSize GetViewportSize() override;
	uint32_t GetMenuScale() override;
	uint32_t GetConsoleScale() override;
	PictureSize GetPictureSize(MenuPicture picture) override;

	void DrawMenuBackground(int x, int y, uint32_t width, uint32_t height) override;
	void DrawMenuPicture(int x, int y, MenuPicture picture, const PictureColor* row_colors) override;
	void DrawConsoleBackground(float position) override;
	void DrawLoading(float progress) override;
	void DrawPaused() override;
	void DrawGameBackground() override;
	void DrawBriefBar() override;
	void DrawPlayerTorso(int x, int y, uint8_t color) override;

private:
	void LoadMenuPicture(const GameResources& game_resources, MenuPicture picture, const char* file_name);
	void DrawTileBand(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t factor);
	// Every index drawn as a scale x scale block.
	void DrawOpaquePicture(int64_t x, int64_t y, const CelPicture& picture);
	// The rest of a screen row band, from x to the right edge, in one colour.
	void FillRowTail(int64_t x, int64_t y, uint32_t rows, uint32_t color);

	const FrameWriter frame_;
	const uint32_t menu_scale_;
	const uint32_t console_scale_;

	// Three colour variants one below the other, each with 4 blank lines above and below.
	CelPicture menu_pictures_[c_menu_pictures_count];
	CelPicture tile_picture_;
	CelPicture loading_picture_;
	CelPicture background_picture_;
	CelPicture pause_picture_;
	CelPicture console_background_picture_;
	CelPicture brief_bar_picture_;
	CelPicture player_torso_picture_;
};

} // namespace Varkhold
