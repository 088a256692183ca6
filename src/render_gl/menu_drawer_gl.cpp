/*
 * Turns the game's palette pictures into RGBA textures at construction, along with a framing mask
 * built in code, a console background and brief bar sized from the viewport, and one torso texture
 * per player colour. Every draw method clears the shared quads_ list, appends screen-space quads
 * with AddQuad, uploads them to the start of buffer_ and issues one indexed draw of six indices
 * per four vertices. Panels use menu_program_ with the tile and framing textures; every other
 * picture goes through DrawPictureQuads and menu_picture_program_. A texture whose file failed to
 * load stays empty, and its draw method returns without drawing.
 */
#include "render_gl/menu_drawer_gl.h"

#include "client/drawers_scale.h"
#include "common/settings.h"
#include "ogl/gl_functions.h"
#include "ogl/gl_state.h"
#include "render_gl/picture_texture_gl.h"
#include "resources/game_resources.h"
#include "resources/picture_backgrounds.h"
#include "resources/picture_colors.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// Rows of zero bytes added above and below each colour variant of a menu picture, so one band is
// the picture height plus 8 rows.
constexpr uint32_t c_menu_picture_margin = 4;
// Height in texels of one separately coloured row of a menu picture; DrawMenuPicture reads one
// PictureColor per such row.
constexpr uint32_t c_menu_picture_row_height = 20;
constexpr int c_menu_picture_shifts[3]{0, 64, 96};
// One ColorShift amount per player colour for the torso picture, passed with the 224..240 range;
// the entry count must match c_player_colors_count.
constexpr int c_torso_shifts[MenuDrawerGL::c_player_colors_count]{0, -32, -80, -144, -192, -96, -224, -16, -160, -112, -128};

constexpr uint32_t c_framing_width = 128;
constexpr uint32_t c_framing_height = 256;
// Texel edges that cut the framing texture into a 3x3 grid. DrawMenuBackground maps cell (i, j) to
// the screen cell between columns[i..i+1] and rows[j..j+1], so the middle cell (30..98 by 30..126)
// stretches over the whole panel.
constexpr int64_t c_framing_edges_u[4]{0, 30, 98, 128};
constexpr int64_t c_framing_edges_v[4]{0, 30, 126, 256};

// Shared by the panel draw and every picture draw.
const GLState c_menu_state(false, false, false, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);

// Not a number counts as 0.
float LimitToUnit(float value)
{
	// The negated test sends negatives, zero and NaN to 0; after that, 1.7 becomes 1.0 and 0.4
	// stays 0.4.
	if (!(value > 0.0f))
		return 0.0f;
	return std::min(value, 1.0f);
}

// Writes columns first_column..last_column inclusive in one row of the 128-wide framing texel
// array.
void FillRow(std::vector<uint8_t>& texels, uint32_t row, uint32_t first_column, uint32_t last_column, uint8_t value)
{
	for (uint32_t column = first_column; column <= last_column; ++column)
		texels[size_t(row) * c_framing_width + column] = value;
}

void FillColumn(std::vector<uint8_t>& texels, uint32_t column, uint32_t first_row, uint32_t last_row, uint8_t value)
{
	for (uint32_t row = first_row; row <= last_row; ++row)
		texels[size_t(row) * c_framing_width + column] = value;
}

} // namespace

// Both scales and the viewport size are computed only here, so a resized viewport needs a new
// drawer. filter_textures_ is set in the initializer list because every Load and Create call below
// reads it.
MenuDrawerGL::MenuDrawerGL(Settings& settings, const RenderingContextGL& rendering_context, const std::shared_ptr<const GameResources>& game_resources)
	: viewport_size_(rendering_context.viewport_size)
	, menu_scale_(ComputeMenuScale(rendering_context.viewport_size))
	, console_scale_(ComputeConsoleScale(rendering_context.viewport_size))
	, filter_textures_(settings.GetOrSetBool("r_filter_menu_textures", false))
{
	const GameResources& resources = *game_resources;
	// Tile and ground are made repeating because they are sampled beyond one texture width; the
	// loading and pause pictures are drawn once each.
	LoadPicture(resources, "M_TILE1.CEL", tile_, true);
	LoadPicture(resources, "COMMON/LOADING.CEL", loading_, false);
	LoadPicture(resources, "GROUND.CEL", ground_, true);
	LoadPicture(resources, "M_PAUSE.CEL", pause_, false);

	// Slot i holds the picture for MenuPicture value i, which GetPictureSize and DrawMenuPicture
	// index directly.
	LoadMenuPicture(resources, "M_MAIN.CEL", menu_pictures_[0]);
	LoadMenuPicture(resources, "M_NEW.CEL", menu_pictures_[1]);
	LoadMenuPicture(resources, "M_NETWRK.CEL", menu_pictures_[2]);

	CreateFramingTexture();
	CreateBackgrounds(resources);
	CreateTorsos(resources);

	// Four vertices per quad; with c_max_quads at 512, the 2048 vertices stay within the unsigned
	// short indices used by every draw.
	SetUpQuadBuffer(buffer_, c_max_quads);
	quads_.reserve(size_t(c_max_quads) * 4);
	CreateQuadProgram(menu_program_, rendering_context, "menu_v.glsl", "menu_f.glsl");
	CreateQuadProgram(menu_picture_program_, rendering_context, "menu_picture_v.glsl", "menu_picture_f.glsl");
}

// On a failed load out is left untouched, so the texture stays empty and its draw method skips it.
void MenuDrawerGL::LoadPicture(const GameResources& resources, const char* file_name, Texture& out, bool repeated)
{
	PictureSize size;
	std::vector<uint8_t> rgba;
	if (!LoadPictureRGBA(resources, file_name, 255, false, size, rgba))
		return;
	out = MakeRGBATexture(size.width, size.height, rgba);
	SetPictureFiltration(out, filter_textures_, repeated);
}

// Builds one texture with three colour variants stacked vertically, each in a band of the picture
// height plus both margins; bytes outside the pictures stay zero.
void MenuDrawerGL::LoadMenuPicture(const GameResources& resources, const char* file_name, Texture& out)
{
	CelPicture picture;
	if (resources.vfs == nullptr || !LoadCel(*resources.vfs, file_name, picture))
		return;
	const uint32_t width = picture.size.width;
	const uint32_t variant_height = picture.size.height + 2 * c_menu_picture_margin;
	std::vector<uint8_t> rgba(size_t(width) * variant_height * 3 * 4, 0);
	std::vector<uint8_t> copy(picture.pixels.size());
	// Each pass shifts from the untouched picture.pixels into copy, so shifts never accumulate
	// across variants.
	for (uint32_t variant = 0; variant < 3; ++variant)
	{
		ColorShift(112, 128, c_menu_picture_shifts[variant], picture.pixels, copy);
		// Example: a 100x60 picture gives bands of 68 rows; variant 1 starts at row 68 + 4 = 72,
		// which is byte 72 * 100 * 4.
		const size_t offset = (size_t(variant) * variant_height + c_menu_picture_margin) * width * 4;
		ConvertToRGBA(copy, resources.palette, std::span<uint8_t>(rgba).subspan(offset, copy.size() * 4), 0);
	}
	out = MakeRGBATexture(width, variant_height * 3, rgba);
	SetPictureFiltration(out, filter_textures_, false);
}

// Fills the texture with gray 128 and adds two bevelled rings, eight texels thick: an inner one
// over rows 16..139 and columns 16..111, and an outer one on the texture border. Each ring shrinks
// by one texel per step of k, which mitres its corners. Column fills run after row fills, so
// shared corner texels take the column value.
void MenuDrawerGL::CreateFramingTexture()
{
	std::vector<uint8_t> texels(size_t(c_framing_width) * c_framing_height, 128);
	// Inner ring: top 224, bottom 88, left 88, right 192.
	for (uint32_t k = 16; k <= 23; ++k)
	{
		FillRow(texels, k, k, 126 - k, 224);
		FillRow(texels, 155 - k, k, 126 - k, 88);
		FillColumn(texels, k, k, 155 - k, 88);
		FillColumn(texels, 127 - k, k, 155 - k, 192);
	}
	// Outer ring, with each side's value swapped against the inner ring: top 88, bottom 224, left
	// 192, right 88.
	for (uint32_t k = 0; k <= 7; ++k)
	{
		FillRow(texels, k, k, 126 - k, 88);
		FillRow(texels, 255 - k, k, 126 - k, 224);
		FillColumn(texels, k, k, 255 - k, 192);
		FillColumn(texels, 127 - k, k, 255 - k, 88);
	}
	// Rows of 128 single bytes keep the default 4-byte unpack alignment.
	framing_ = Texture(PixelFormat::R8, c_framing_width, c_framing_height, texels.data());
	framing_.BuildMips();
	framing_.SetWrapMode(TextureWrapMode::ClampToEdge);
}

// Without a file system, both background textures stay empty.
void MenuDrawerGL::CreateBackgrounds(const GameResources& resources)
{
	if (resources.vfs == nullptr)
		return;
	std::vector<uint8_t> rgba;
	// Example: a 1280x720 viewport with console scale 2 gives a 640x360 console texture.
	const PictureSize console_size{viewport_size_.width / console_scale_, viewport_size_.height / console_scale_};
	CreateConsoleBackgroundRGBA(console_size, *resources.vfs, resources.palette, rgba);
	console_background_ = MakeRGBATexture(console_size.width, console_size.height, rgba);
	SetPictureFiltration(console_background_, filter_textures_, false);

	// The brief bar picks its own size from the scaled viewport and reports it in brief_size.
	PictureSize brief_size;
	CreateBriefbarBackgroundRGBA(
		PictureSize{viewport_size_.width / menu_scale_, viewport_size_.height / menu_scale_}, *resources.vfs, resources.palette,
		rgba, brief_size);
	brief_bar_ = MakeRGBATexture(brief_size.width, brief_size.height, rgba);
	SetPictureFiltration(brief_bar_, filter_textures_, false);
}

// Makes one texture per player colour, overwriting the same copy and rgba buffers on each pass. If
// PTORS.CEL cannot be loaded, every torso stays empty.
void MenuDrawerGL::CreateTorsos(const GameResources& resources)
{
	CelPicture picture;
	if (resources.vfs == nullptr || !LoadCel(*resources.vfs, "PTORS.CEL", picture))
		return;
	std::vector<uint8_t> copy(picture.pixels.size());
	std::vector<uint8_t> rgba(picture.pixels.size() * 4);
	for (uint32_t color = 0; color < c_player_colors_count; ++color)
	{
		ColorShift(224, 240, c_torso_shifts[color], picture.pixels, copy);
		ConvertToRGBA(copy, resources.palette, rgba, 255);
		player_torsos_[color] = MakeRGBATexture(picture.size.width, picture.size.height, rgba);
		SetPictureFiltration(player_torsos_[color], filter_textures_, false);
	}
}

ViewportSize MenuDrawerGL::GetViewportSize()
{
	return viewport_size_;
}

uint32_t MenuDrawerGL::GetMenuScale()
{
	return menu_scale_;
}

uint32_t MenuDrawerGL::GetConsoleScale()
{
	return console_scale_;
}

// Values out of range give a zero size. The height is one variant band with its margins, so a
// 60-row picture reports 68.
PictureSize MenuDrawerGL::GetPictureSize(MenuPicture picture)
{
	if (uint32_t(picture) >= c_menu_pictures_count)
		return {};
	const Texture& texture = menu_pictures_[uint32_t(picture)];
	return {texture.Width(), texture.Height() / 3};
}

// Draws a panel as a 3x3 grid of quads around the given box: 3*ms wider on both sides, starting
// 3*ms before y and ending 13*ms past y+height. Example with ms 2, x 100 and width 200: columns
// 94, 100, 300, 306. Only framing texel coordinates go into the vertices; the tile texture gets
// just its size, scaled by menu_scale_, as a uniform.
void MenuDrawerGL::DrawMenuBackground(int x, int y, uint32_t width, uint32_t height)
{
	if (tile_.IsEmpty())
		return;
	const int64_t ms = menu_scale_;
	const int64_t columns[4]{x - 3 * ms, x, x + int64_t(width), x + int64_t(width) + 3 * ms};
	const int64_t rows[4]{y - 3 * ms, y, y + int64_t(height), y + int64_t(height) + 13 * ms};
	quads_.clear();
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j)
			AddQuad(quads_, columns[i], rows[j], columns[i + 1], rows[j + 1],
				c_framing_edges_u[i], c_framing_edges_v[j], c_framing_edges_u[i + 1], c_framing_edges_v[j + 1]);

	buffer_.VertexSubData(quads_.data(), unsigned(quads_.size() * sizeof(QuadVertex)), 0);
	ApplyGLState(c_menu_state);
	menu_program_.Bind();
	tile_.Bind(0);
	framing_.Bind(1);
	// Makes unit 0 active again once both texture units are bound.
	glActiveTexture(GL_TEXTURE0);
	menu_program_.Uniform("tile_tex", 0);
	menu_program_.Uniform("framing_tex", 1);
	menu_program_.Uniform("inv_viewport_size", Vec2(1.0f / float(viewport_size_.width), 1.0f / float(viewport_size_.height)));
	menu_program_.Uniform("inv_tile_texture_size",
		Vec2(1.0f / float(tile_.Width() * menu_scale_), 1.0f / float(tile_.Height() * menu_scale_)));
	menu_program_.Uniform("inv_framing_texture_size", Vec2(1.0f / float(c_framing_width), 1.0f / float(c_framing_height)));
	buffer_.Bind();
	// Nine quads give 36 vertices and 54 indices.
	glDrawElements(GL_TRIANGLES, GLsizei(quads_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
}

// row_colors needs one entry for each 20-texel row drawn; an entry naming no stored variant falls
// back to variant 0.
void MenuDrawerGL::DrawMenuPicture(int x, int y, MenuPicture picture, const PictureColor* row_colors)
{
	if (uint32_t(picture) >= c_menu_pictures_count || row_colors == nullptr)
		return;
	const Texture& texture = menu_pictures_[uint32_t(picture)];
	if (texture.IsEmpty())
		return;
	const int64_t ms = menu_scale_;
	const int64_t width = texture.Width();
	const int64_t variant_height = texture.Height() / 3;
	// A taller picture than the quad storage holds keeps its first rows.
	const int64_t rows = std::min<int64_t>(variant_height / c_menu_picture_row_height, c_max_quads);
	quads_.clear();
	for (int64_t i = 0; i < rows; ++i)
	{
		uint32_t variant = uint32_t(row_colors[i]);
		if (variant >= 3)
			variant = 0;
		// Example with 68-row bands: 3 rows are drawn, and row 1 of variant 2 reads texels 20 +
		// 136 = 156 to 176. Row 0 also covers the four top margin rows.
		const int64_t t = int64_t(c_menu_picture_row_height) * i + variant_height * variant;
		// Row 0 gets the highest screen rows, and v runs from t+20 at the lower edge to t at the
		// upper edge, so the picture's first rows appear on top.
		AddQuad(quads_, x, y + ms * 20 * (rows - 1 - i), x + ms * width, y + ms * 20 * (rows - i), 0, t + 20, width, t);
	}
	DrawPictureQuads(texture);
}

// Position 0 gives a zero-height quad at the viewport edge; position 1 brings the lower edge to
// half height.
void MenuDrawerGL::DrawConsoleBackground(float position)
{
	const Texture& texture = console_background_;
	if (texture.IsEmpty())
		return;
	const int64_t w = viewport_size_.width, h = viewport_size_.height;
	const int64_t bottom = int64_t(float(h) * (1.0f - 0.5f * LimitToUnit(position)));
	quads_.clear();
	// Shows the texture's last (h - bottom) / console_scale rows at one texel per console_scale
	// pixels. Example with h 720, scale 2, a 360-row texture and position 0.5: bottom is 540, and
	// rows 270..360 fill the 180 pixels from 540 to 720.
	AddQuad(quads_, 0, bottom, w, h, 0, texture.Height(), texture.Width(), bottom / int64_t(console_scale_));
	DrawPictureQuads(texture);
}

// Texture rows lh/2..lh supply the filled part and rows 0..lh/2 the rest. Both share one centred
// strip ms*(lh/2) pixels high. Example: lw 200 and progress 0.333 give filled 67, so the split is
// at x0 + 67*ms.
void MenuDrawerGL::DrawLoading(float progress)
{
	const Texture& texture = loading_;
	if (texture.IsEmpty())
		return;
	const int64_t ms = menu_scale_;
	const int64_t lw = texture.Width(), lh = texture.Height();
	const int64_t filled = int64_t(std::round(float(lw) * LimitToUnit(progress)));
	const int64_t x0 = (int64_t(viewport_size_.width) - ms * lw) / 2;
	const int64_t y0 = (int64_t(viewport_size_.height) - ms * (lh / 2)) / 2;
	const int64_t y1 = y0 + ms * (lh / 2);
	quads_.clear();
	AddQuad(quads_, x0, y0, x0 + ms * filled, y1, 0, lh, filled, lh / 2);
	AddQuad(quads_, x0 + ms * filled, y0, x0 + ms * lw, y1, filled, lh / 2, lw, 0);
	DrawPictureQuads(texture);
}

void MenuDrawerGL::DrawPaused()
{
	const Texture& texture = pause_;
	if (texture.IsEmpty())
		return;
	const int64_t ms = menu_scale_;
	const int64_t pw = texture.Width(), ph = texture.Height();
	// Centred at ms pixels per texel; integer halving puts any odd leftover pixel on the far side.
	const int64_t x0 = (int64_t(viewport_size_.width) - ms * pw) / 2;
	const int64_t y0 = (int64_t(viewport_size_.height) - ms * ph) / 2;
	quads_.clear();
	AddQuad(quads_, x0, y0, x0 + ms * pw, y0 + ms * ph, 0, ph, pw, 0);
	DrawPictureQuads(texture);
}

// Texture coordinates run to w/ms by h/ms texels and rely on the repeat wrap set at load. Example:
// 1280 / 2 gives 640 texels across.
void MenuDrawerGL::DrawGameBackground()
{
	if (ground_.IsEmpty())
		return;
	const int64_t w = viewport_size_.width, h = viewport_size_.height;
	quads_.clear();
	AddQuad(quads_, 0, 0, w, h, 0, h / menu_scale_, w / menu_scale_, 0);
	DrawPictureQuads(ground_);
}

// Spans y from 0 to ms*bh, centred horizontally.
void MenuDrawerGL::DrawBriefBar()
{
	const Texture& texture = brief_bar_;
	if (texture.IsEmpty())
		return;
	const int64_t ms = menu_scale_;
	const int64_t bw = texture.Width(), bh = texture.Height();
	const int64_t x0 = (int64_t(viewport_size_.width) - ms * bw) / 2;
	quads_.clear();
	AddQuad(quads_, x0, 0, x0 + ms * bw, ms * bh, 0, bh, bw, 0);
	DrawPictureQuads(texture);
}

// color wraps modulo 11. y counts from the top of the viewport: with height 720 and y 100, the
// quad spans screen rows 620 - ms*th up to 620.
void MenuDrawerGL::DrawPlayerTorso(int x, int y, uint8_t color)
{
	const Texture& texture = player_torsos_[color % c_player_colors_count];
	if (texture.IsEmpty())
		return;
	const int64_t ms = menu_scale_;
	const int64_t tw = texture.Width(), th = texture.Height();
	const int64_t top = int64_t(viewport_size_.height) - y;
	quads_.clear();
	AddQuad(quads_, x, top - ms * th, x + ms * tw, top, 0, th, tw, 0);
	DrawPictureQuads(texture);
}

// Writes the quads at offset 0 of buffer_, replacing the previous draw's vertices; an empty list
// draws nothing.
void MenuDrawerGL::DrawPictureQuads(const Texture& texture)
{
	if (quads_.empty())
		return;
	buffer_.VertexSubData(quads_.data(), unsigned(quads_.size() * sizeof(QuadVertex)), 0);
	ApplyGLState(c_menu_state);
	menu_picture_program_.Bind();
	texture.Bind(0);
	menu_picture_program_.Uniform("tex", 0);
	menu_picture_program_.Uniform("inv_viewport_size", Vec2(1.0f / float(viewport_size_.width), 1.0f / float(viewport_size_.height)));
	menu_picture_program_.Uniform("inv_texture_size", Vec2(1.0f / float(texture.Width()), 1.0f / float(texture.Height())));
	buffer_.Bind();
	glDrawElements(GL_TRIANGLES, GLsizei(quads_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
}

} // namespace Varkhold
