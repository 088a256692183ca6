/*
 * Draws the status bar, weapon icon, number readouts and crosshair as textured quads, placed in
 * screen pixels and multiplied by the base's scale. The constructor loads the pictures and empties
 * any that is too small to cut up, so each draw step only has to test IsEmpty. Each draw call
 * rebuilds quads_ from the start and uploads it at offset 0 of the one quad buffer that both calls
 * share. It then issues one indexed draw per texture over a run of quads. Strips are cut into
 * equal cells by dividing their width: ten cells for the digits, eight for the icons.
 */
#include "render_gl/hud_drawer_gl.h"

#include "common/settings.h"
#include "ogl/gl_functions.h"
#include "ogl/gl_state.h"
#include "render_gl/picture_texture_gl.h"
#include "resources/game_resources.h"
#include "resources/picture_colors.h"

#include <cstdio>
#include <cstring>

namespace Varkhold
{

namespace
{

// The number of bar rows drawn, and the first picture row of the band used without and with the
// minimap. The picture must therefore reach row 44 + 32 = 76.
constexpr uint32_t c_status_bar_height = 32;
constexpr uint32_t c_status_bar_first_line = 12;
constexpr uint32_t c_status_bar_minimap_first_line = 44;
constexpr uint32_t c_weapon_icons_count = 8;

constexpr uint32_t c_health_threshold = 25;
constexpr uint32_t c_ammo_threshold = 10;
constexpr uint32_t c_armor_threshold = 10;

// Both states blend by source alpha and differ only in their first flag.
const GLState c_hud_state(false, false, false, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);
const GLState c_crosshair_state(true, false, false, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);

} // namespace

HudDrawerGL::HudDrawerGL(Settings& settings, std::shared_ptr<const GameResources> game_resources,
	const RenderingContextGL& rendering_context, std::shared_ptr<SharedDrawers> shared_drawers)
	: HudDrawerBase(std::move(game_resources), std::move(shared_drawers))
	, viewport_size_(rendering_context.viewport_size)
	, filter_textures_(settings.GetOrSetBool("r_filter_hud_textures", false))
{
	CelPicture crosshair;
	CreateCrosshairImage(crosshair);
	std::vector<uint8_t> rgba(crosshair.pixels.size() * 4);
	ConvertToRGBA(crosshair.pixels, game_resources_->palette, rgba, 0);
	crosshair_ = MakeRGBATexture(crosshair.size.width, crosshair.size.height, rgba);
	SetPictureFiltration(crosshair_, false, false);

	// The icon strip needs three texels per cell and three rows, because AddWeaponIconQuad trims
	// one texel from every side.
	LoadTexture("WICONS.CEL", 180, weapon_icons_);
	if (weapon_icons_.Width() < c_weapon_icons_count * 3 || weapon_icons_.Height() < 3)
		weapon_icons_ = Texture();
	// Ten columns give each digit at least one texel, and three rows give AddNumberQuads a glyph
	// band at least one texel high.
	LoadTexture("BFONT2.CEL", 0, digits_font_);
	if (digits_font_.Width() < 10 || digits_font_.Height() < 3)
		digits_font_ = Texture();
	LoadTexture("STATUS2.CEL", 0, status_bar_);
	if (status_bar_.Height() < c_status_bar_minimap_first_line + c_status_bar_height)
		status_bar_ = Texture();

	// The buffer holds 64 quads, and quads_ reserves their 256 vertices.
	SetUpQuadBuffer(buffer_, c_max_quads);
	CreateQuadProgram(program_, rendering_context, "hud_v.glsl", "hud_f.glsl");
	quads_.reserve(size_t(c_max_quads) * 4);
}

void HudDrawerGL::LoadTexture(const char* file_name, uint8_t transparent_index, Texture& out)
{
	PictureSize size;
	std::vector<uint8_t> rgba;
	// On failure, out keeps its earlier value, which is empty for every caller here.
	if (!LoadPictureRGBA(*game_resources_, file_name, transparent_index, filter_textures_, size, rgba))
		return;
	out = MakeRGBATexture(size.width, size.height, rgba);
	SetPictureFiltration(out, filter_textures_, false);
}

void HudDrawerGL::BindProgram()
{
	program_.Bind();
	program_.Uniform("tex", 0);
	program_.Uniform("inv_viewport_size", Vec2(1.0f / float(viewport_size_.width), 1.0f / float(viewport_size_.height)));
}

void HudDrawerGL::DrawCrosshair()
{
	if (crosshair_.IsEmpty())
		return;
	const int64_t s = scale_;
	const int64_t cw = crosshair_.Width(), ch = crosshair_.Height();
	const int64_t w = viewport_size_.width, h = viewport_size_.height;
	// The crosshair is centred, then moved 4 * s lower in y. For a 640 by 480 viewport, a 16 by 16
	// crosshair and s = 2, x0 = 320 - 16 = 304 and y0 = 240 - 16 - 8 = 216.
	const int64_t x0 = w / 2 - (s * cw) / 2;
	const int64_t y0 = h / 2 - (s * ch) / 2 - 4 * s;
	quads_.clear();
	AddQuad(quads_, x0, y0, x0 + cw * s, y0 + ch * s, 0, 0, cw, ch);
	buffer_.VertexSubData(quads_.data(), unsigned(quads_.size() * sizeof(QuadVertex)), 0);
	ApplyGLState(c_crosshair_state);
	BindProgram();
	DrawQuads(crosshair_, 0, 1);
}

void HudDrawerGL::DrawHud(bool minimap_shown, const char* map_name)
{
	const int64_t s = scale_;
	const int64_t w = viewport_size_.width;
	// The left edge of the centred bar: a 320-wide bar on a 640-wide viewport at scale 1 gives b =
	// 160. The icon and numbers are placed from b even when the bar picture is missing.
	const int64_t b = w / 2 - int64_t(status_bar_.Width() * scale_) / 2;
	quads_.clear();

	size_t bar_quads = 0;
	if (!status_bar_.IsEmpty())
	{
		const int64_t first_line = minimap_shown ? c_status_bar_minimap_first_line : c_status_bar_first_line;
		// Texture rows run from first_line + 32 back to first_line, so screen y 0 takes the band's
		// last row.
		AddQuad(quads_, b, 0, b + int64_t(status_bar_.Width()) * s, c_status_bar_height * s,
			0, first_line + c_status_bar_height, status_bar_.Width(), first_line);
		bar_quads = 1;
	}
	size_t icon_quads = 0;
	if (!minimap_shown && current_weapon_index_ < c_weapon_icons_count && !weapon_icons_.IsEmpty())
	{
		AddWeaponIconQuad(b);
		icon_quads = 1;
	}
	// The icon, if any, directly follows the bar quad. The digits follow as one run starting here,
	// so each texture draws a contiguous range.
	const size_t digits_first = quads_.size() / 4;
	if (!digits_font_.IsEmpty())
	{
		// These x values are right edges, because AddNumberQuads lays the digits out leftwards
		// from them.
		AddNumberQuads(b + 104 * s, player_state_.health, c_health_threshold);
		if (!minimap_shown)
		{
			// A weapon number from outside has no ammunition.
			if (current_weapon_index_ != 0 && current_weapon_index_ < PlayerState::c_weapon_count)
				AddNumberQuads(b + 205 * s, player_state_.ammo[current_weapon_index_], c_ammo_threshold);
			AddNumberQuads(b + 315 * s, player_state_.armor, c_armor_threshold);
		}
	}
	const size_t digits_count = quads_.size() / 4 - digits_first;

	if (!quads_.empty())
	{
		buffer_.VertexSubData(quads_.data(), unsigned(quads_.size() * sizeof(QuadVertex)), 0);
		ApplyGLState(c_hud_state);
		BindProgram();
		// Runs are drawn in the order bar, icon, digits, so the digits land over the bar.
		if (bar_quads != 0)
			DrawQuads(status_bar_, 0, bar_quads);
		if (icon_quads != 0)
			DrawQuads(weapon_icons_, bar_quads, icon_quads);
		if (digits_count != 0)
			DrawQuads(digits_font_, digits_first, digits_count);
	}

	if (minimap_shown)
		DrawKeysAndStat(int(b), map_name != nullptr ? map_name : "");
}

void HudDrawerGL::AddWeaponIconQuad(int64_t b)
{
	const int64_t s = scale_;
	const int64_t q = weapon_icons_.Width() / c_weapon_icons_count;
	const int64_t ih = weapon_icons_.Height();
	const int64_t n = current_weapon_index_;
	// Icon n is cut from texels n*q+1 to n*q+q-1 across and from rows ih-1 to 1, one texel in from
	// each edge. It is drawn at (106, 5) from the bar's left edge.
	AddQuad(quads_, b + 106 * s, 5 * s, b + (q + 104) * s, (ih + 3) * s, n * q + 1, ih - 1, n * q + q - 1, 1);
}

void HudDrawerGL::AddNumberQuads(int64_t x, uint32_t value, uint32_t threshold)
{
	const int64_t s = scale_;
	const int64_t q = digits_font_.Width() / 10;
	// The font holds two bands of g rows: v runs from g to 0 for normal values and from 2g+1 to
	// g+1 for values under the threshold. A 21-row font gives g = 10.
	const int64_t g = (int64_t(digits_font_.Height()) - 1) / 2;
	const int64_t r = value < threshold ? g + 1 : 0;
	// Centres the glyph in the bar: with g = 10, y0 = 11 * s and y1 = 21 * s.
	const int64_t y0 = s * ((c_status_bar_height - g) / 2);
	const int64_t y1 = y0 + s * g;

	char text[16];
	std::snprintf(text, sizeof(text), "%d", int(value));
	const int64_t n = int64_t(std::strlen(text));
	// Stops at 64 quads' worth of vertices, so the upload never goes past the buffer's size.
	for (int64_t i = 0; i < n && quads_.size() < size_t(c_max_quads) * 4; ++i)
	{
		const int64_t digit = text[i] - '0';
		// Characters other than digits are skipped but still keep their cell.
		if (digit < 0 || digit > 9)
			continue;
		// For the value 75 with q = 8 and s = 1, the digits start at x - 16 and x - 8. Each digit
		// is q - 1 wide, which leaves a one-texel gap, and the last one ends at x - 1.
		const int64_t left = x - (n - i) * s * q;
		const int64_t u = digit * q;
		AddQuad(quads_, left, y0, left + (q - 1) * s, y1, u, g + r, u + q - 1, r);
	}
}

void HudDrawerGL::DrawQuads(const Texture& texture, size_t first_quad, size_t quad_count)
{
	texture.Bind(0);
	program_.Uniform("inv_texture_size", Vec2(1.0f / float(texture.Width()), 1.0f / float(texture.Height())));
	buffer_.Bind();
	// Each quad uses six 16-bit indices, so a run starting at quad k begins 12 * k bytes into the
	// index data.
	glDrawElements(GL_TRIANGLES, GLsizei(6 * quad_count), GL_UNSIGNED_SHORT,
		reinterpret_cast<const void*>(uintptr_t(12 * first_quad)));
}

} // namespace Varkhold
