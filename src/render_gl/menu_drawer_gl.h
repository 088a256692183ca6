/*
 * Declares the OpenGL menu drawer. The constructor builds every texture and both quad programs,
 * the Get methods return values fixed at construction, and each Draw method fills quads_ and draws
 * it in one call.
 */
#pragma once

#include "client/i_menu_drawer.h"
#include "ogl/glsl_program.h"
#include "ogl/polygon_buffer.h"
#include "ogl/texture.h"
#include "render_gl/quad_vertex.h"
#include "system/rendering_context.h"

#include <array>
#include <memory>
#include <vector>

namespace Varkhold
{

class Settings;
struct GameResources;

// Menu panels, menu pictures, console background, loading bar and the other
// interface pictures as textured quads.
class MenuDrawerGL final : public IMenuDrawer
{
public:
	// Upper bound on quads per draw, matching buffer_'s capacity; DrawMenuPicture clamps its row
	// count to it.
	static constexpr unsigned c_max_quads = 512;
	// Size of menu_pictures_; MenuPicture values at or above it are rejected.
	static constexpr uint32_t c_menu_pictures_count = 3;
	// Number of torso textures; DrawPlayerTorso takes colours modulo this.
	static constexpr uint32_t c_player_colors_count = 11;

	MenuDrawerGL(Settings& settings, const RenderingContextGL& rendering_context, const std::shared_ptr<const GameResources>& game_resources);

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
	void LoadPicture(const GameResources& resources, const char* file_name, Texture& out, bool repeated);
	void LoadMenuPicture(const GameResources& resources, const char* file_name, Texture& out);
	void CreateFramingTexture();
	void CreateBackgrounds(const GameResources& resources);
	void CreateTorsos(const GameResources& resources);
	// Uploads quads_ and draws them with the menu picture program and this texture.
	void DrawPictureQuads(const Texture& texture);

	// Captured once; all draw positions and background sizes derive from it.
	ViewportSize viewport_size_;
	uint32_t menu_scale_ = 1;
	uint32_t console_scale_ = 1;
	bool filter_textures_ = false;
	GLSLProgram menu_program_;
	Texture tile_;
	Texture loading_;
	Texture ground_;
	Texture pause_;
	GLSLProgram menu_picture_program_;
	// Each texture stacks three colour variants in bands that include margins, which
	// GetPictureSize reports as the height.
	std::array<Texture, c_menu_pictures_count> menu_pictures_;
	Texture framing_;
	Texture console_background_;
	Texture brief_bar_;
	std::array<Texture, c_player_colors_count> player_torsos_;
	PolygonBuffer buffer_;
	// Scratch vertex list reused by every draw, four vertices per quad.
	std::vector<QuadVertex> quads_;
};

} // namespace Varkhold
