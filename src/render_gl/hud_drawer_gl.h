#pragma once

#include "client/hud_drawer_base.h"
#include "ogl/glsl_program.h"
#include "ogl/polygon_buffer.h"
#include "ogl/texture.h"
#include "render_gl/quad_vertex.h"
#include "system/rendering_context.h"

#include <memory>
#include <vector>

namespace Varkhold
{

class Settings;

// The big status bar and the crosshair as textured quads; the rest is the base's.
class HudDrawerGL final : public HudDrawerBase
{
public:
	static constexpr unsigned c_max_quads = 64;

	HudDrawerGL(Settings& settings, std::shared_ptr<const GameResources> game_resources,
		const RenderingContextGL& rendering_context, std::shared_ptr<SharedDrawers> shared_drawers);

	void DrawCrosshair() override;
	void DrawHud(bool minimap_shown, const char* map_name) override;

private:
	void LoadTexture(const char* file_name, uint8_t transparent_index, Texture& out);
	void AddNumberQuads(int64_t x, uint32_t value, uint32_t threshold);
	void AddWeaponIconQuad(int64_t bar_x);
	void DrawQuads(const Texture& texture, size_t first_quad, size_t quad_count);
	void BindProgram();

	ViewportSize viewport_size_;
	bool filter_textures_ = false;
	GLSLProgram program_;
	PolygonBuffer buffer_;
	Texture crosshair_;
	Texture weapon_icons_; // each of these three is left empty when its picture is missing or too small
	Texture digits_font_;
	Texture status_bar_;
	std::vector<QuadVertex> quads_;
};

} // namespace Varkhold
