/*
 * Draws menus, the console, loading and pause screens into the software frame from palette
 * pictures. The constructor loads the pictures, stacks each menu picture into three recoloured
 * copies and builds the console and brief-bar backgrounds for the viewport. Each draw method then
 * paints every picture texel as a menu_scale_ or console_scale_ block through frame_. A picture
 * that failed to load is left empty, and the draw methods check for that and draw nothing.
 */
#include "render_soft/menu_drawer_soft.h"

#include "client/drawers_scale.h"
#include "common/log.h"
#include "resources/game_resources.h"
#include "resources/picture_backgrounds.h"
#include "resources/picture_colors.h"

#include <algorithm>
#include <cstring>

namespace Varkhold
{

namespace
{

// The tile wraps with a mask, so this size must stay a power of two.
constexpr uint32_t c_tile_size = 64;
constexpr uint32_t c_menu_picture_margin = 4;
// Menu pictures' colour range 112-127 moved for the normal, current and unavailable rows.
constexpr int c_menu_picture_shifts[3]{0, 64, 96};
// Shifts of the torso's colour range 224-239 per player colour.
constexpr int c_torso_shifts[11]{0, -32, -80, -144, -192, -96, -224, -16, -160, -112, -128};

bool LoadPicture(const GameResources& game_resources, const char* file_name, CelPicture& out)
{
	return LoadCel(*game_resources.vfs, file_name, out);
}

// 0 to 1; NaN counts as 0.
float LimitToUnit(float value)
{
	// Comparisons with NaN are false, so NaN takes the 0 branch.
	return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// Darkens or keeps the three colour bytes; the alpha byte stays.
uint32_t ScaleColor(uint32_t pixel, uint32_t factor, uint32_t alpha_position)
{
	uint32_t result = 0;
	for (uint32_t i = 0; i < 4; ++i)
	{
		const uint32_t shift = i * 8;
		uint32_t byte = (pixel >> shift) & 0xFFu;
		if (i != alpha_position)
			byte = (byte * factor) >> 8;
		result |= byte << shift;
	}
	return result;
}

} // namespace

MenuDrawerSoft::MenuDrawerSoft(const RenderingContextSoft& rendering_context, const std::shared_ptr<const GameResources>& game_resources)
	: frame_(rendering_context)
	, menu_scale_(ComputeMenuScale(rendering_context.viewport_size))
	, console_scale_(ComputeConsoleScale(rendering_context.viewport_size))
{
	const GameResources& resources = *game_resources;
	LoadMenuPicture(resources, MenuPicture::Main, "M_MAIN.CEL");
	LoadMenuPicture(resources, MenuPicture::NewGame, "M_NEW.CEL");
	LoadMenuPicture(resources, MenuPicture::Network, "M_NETWRK.CEL");

	LoadPicture(resources, "M_TILE1.CEL", tile_picture_);
	// DrawTileBand reads 64x64 texels, so a smaller tile is discarded.
	if (!tile_picture_.pixels.empty() && (tile_picture_.size.width < c_tile_size || tile_picture_.size.height < c_tile_size))
	{
		Log::Info("Warning, picture \"M_TILE1.CEL\" is smaller than 64x64");
		tile_picture_ = {};
	}
	LoadPicture(resources, "COMMON/LOADING.CEL", loading_picture_);
	LoadPicture(resources, "GROUND.CEL", background_picture_);
	LoadPicture(resources, "M_PAUSE.CEL", pause_picture_);

	const ViewportSize viewport = rendering_context.viewport_size;
	// The console background is built in console-scale texels, so each of its texels covers
	// console_scale_ pixels.
	console_background_picture_.size = {viewport.width / console_scale_, viewport.height / console_scale_};
	CreateConsoleBackground(console_background_picture_.size, *resources.vfs, console_background_picture_.pixels);

	CreateBriefbarBackground(
		PictureSize{viewport.width / menu_scale_, viewport.height / menu_scale_},
		*resources.vfs, brief_bar_picture_.pixels, brief_bar_picture_.size);
	// With no pixels the size is zeroed too, so size checks and emptiness checks agree.
	if (brief_bar_picture_.pixels.empty())
		brief_bar_picture_.size = {};

	LoadPicture(resources, "PTORS.CEL", player_torso_picture_);
}

// Stacks three copies of the picture, each with 4 blank rows above and below, and shifts colours
// 112 to 127 by 0, 64 and 96. A 20-row picture gives variants of 28 rows and 84 rows in all, and
// variant 1's pixels start at row 32.
void MenuDrawerSoft::LoadMenuPicture(const GameResources& game_resources, MenuPicture picture, const char* file_name)
{
	CelPicture cel;
	if (!LoadPicture(game_resources, file_name, cel))
		return;

	const uint32_t width = cel.size.width;
	const uint32_t variant_height = cel.size.height + c_menu_picture_margin * 2;
	CelPicture& out = menu_pictures_[uint32_t(picture)];
	out.size = {width, variant_height * 3};
	out.pixels.assign(size_t(width) * out.size.height, 0);
	for (uint32_t variant = 0; variant < 3; ++variant)
	{
		const size_t offset = (size_t(variant) * variant_height + c_menu_picture_margin) * width;
		ColorShift(
			112, 128, c_menu_picture_shifts[variant],
			cel.pixels, std::span<uint8_t>(out.pixels).subspan(offset, cel.pixels.size()));
	}
}

ViewportSize MenuDrawerSoft::GetViewportSize()
{
	return frame_.Context().viewport_size;
}

uint32_t MenuDrawerSoft::GetMenuScale()
{
	return menu_scale_;
}

uint32_t MenuDrawerSoft::GetConsoleScale()
{
	return console_scale_;
}

PictureSize MenuDrawerSoft::GetPictureSize(MenuPicture picture)
{
	if (uint32_t(picture) >= c_menu_pictures_count)
		return {};
	const CelPicture& stored = menu_pictures_[uint32_t(picture)];
	// The height of one variant, margins included.
	return {stored.size.width, stored.size.height / 3};
}

// Draws the tiled frame around a menu box using edges at multiples of menu_scale_ in screen
// pixels; factor 192 gives three quarters brightness, 128 half, and 255 almost full.
void MenuDrawerSoft::DrawMenuBackground(int x, int y, uint32_t width, uint32_t height)
{
	if (tile_picture_.pixels.empty())
		return;
	const int64_t t = menu_scale_;
	const int64_t x0 = x, y0 = y, x1 = x0 + width, y1 = y0 + height;

	struct Band
	{
		int64_t left, top, right, bottom;
		uint32_t factor;
	};
	// Later bands overwrite earlier ones: a raised outer frame, a title strip, a sunken inner frame.
	const Band bands[]{
		{x0 - 3 * t, y0 - 13 * t, x1 + 3 * t, y1 + 3 * t, 192},
		{x0 - 3 * t, y0 - 13 * t, x1 + 3 * t, y0 - 12 * t, 255},
		{x0 - t, y0 - t, x1 + t, y0, 128},
		{x0 - 3 * t, y1 + 2 * t, x1 + 3 * t, y1 + 3 * t, 128},
		{x0 - t, y1, x1 + t, y1 + t, 255},
		{x0 - 3 * t, y0 - 12 * t, x0 - 2 * t, y1 + 2 * t, 255},
		{x0 - t, y0, x0, y1 + t, 128},
		{x1 + 2 * t, y0 - 12 * t, x1 + 3 * t, y1 + 2 * t, 128},
		{x1, y0, x1 + t, y1 + t, 255},
	};
	for (const Band& band : bands)
		DrawTileBand(band.left, band.top, band.right, band.bottom, band.factor);
}

void MenuDrawerSoft::DrawTileBand(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t factor)
{
	const uint32_t t = menu_scale_;
	const uint32_t alpha_position = frame_.Context().component_positions.alpha;
	frame_.ForEachPixel(x0, y0, x1, y1, [&](int x, int y, uint32_t& pixel)
	{
		// The tile is aligned to the screen origin, not to the band, so neighbouring bands line
		// up.
		const uint32_t u = (uint32_t(x) / t) & (c_tile_size - 1);
		const uint32_t v = (uint32_t(y) / t) & (c_tile_size - 1);
		const uint8_t index = tile_picture_.pixels[size_t(v) * tile_picture_.size.width + u];
		pixel = ScaleColor(frame_.Color(index), factor, alpha_position);
	});
}

void MenuDrawerSoft::DrawMenuPicture(int x, int y, MenuPicture picture, const PictureColor* row_colors)
{
	if (uint32_t(picture) >= c_menu_pictures_count || row_colors == nullptr)
		return;
	const CelPicture& stored = menu_pictures_[uint32_t(picture)];
	const uint32_t width = stored.size.width;
	const uint32_t variant_height = stored.size.height / 3;
	// The number of whole rows in a variant; row_colors must hold at least this many entries.
	const uint32_t rows = variant_height / c_menu_picture_row_height;
	const int64_t t = menu_scale_;

	for (uint32_t line = 0; line < variant_height; ++line)
	{
		// Lines past the last whole row keep the last row's colour.
		uint32_t variant = 0;
		if (rows > 0)
			variant = uint32_t(row_colors[std::min(line / c_menu_picture_row_height, rows - 1)]);
		// A colour past the three variants falls back to the normal row.
		if (variant >= 3)
			variant = 0;
		const uint8_t* source = stored.pixels.data() + (size_t(variant) * variant_height + line) * width;
		for (uint32_t column = 0; column < width; ++column)
			if (source[column] != 0)
				frame_.FillBlock(x + column * t, y + line * t, menu_scale_, frame_.Color(source[column]));
	}
}

void MenuDrawerSoft::DrawConsoleBackground(float position)
{
	const CelPicture& background = console_background_picture_;
	if (background.pixels.empty() || background.size.width == 0 || background.size.height == 0)
		return;
	const int64_t height = frame_.Height();
	// At position 1 the console covers half the frame.
	const int64_t rows = std::clamp<int64_t>(int64_t(float(height) * (LimitToUnit(position) * 0.5f)), 0, height);
	const int64_t cs = console_scale_;
	const int64_t picture_width = background.size.width;

	for (int64_t i = 0; i < rows; ++i)
	{
		// The picture's bottom follows the console's lower edge.
		const int64_t source_row = std::clamp<int64_t>((height + i - rows) / cs, 0, background.size.height - 1);
		const uint8_t* source = background.pixels.data() + size_t(source_row) * background.size.width;
		for (int64_t column = 0; column < picture_width; ++column)
			frame_.FillRect(column * cs, i, column * cs + cs, i + 1, frame_.Color(source[column]));
		// Extends the row with the last column's colour to cover any width the scaled picture
		// leaves.
		FillRowTail(picture_width * cs, i, 1, frame_.Color(source[picture_width - 1]));
	}
}

void MenuDrawerSoft::DrawLoading(float progress)
{
	const CelPicture& picture = loading_picture_;
	const uint32_t half_height = picture.size.height / 2;
	if (picture.pixels.empty() || half_height == 0)
		return;
	const int64_t t = menu_scale_;
	const int64_t width = picture.size.width;
	// Counted in picture texels: progress 0.5 on a 100-wide bar fills 50 columns.
	const int64_t filled = int64_t(LimitToUnit(progress) * float(width));
	const int64_t left = (frame_.Width() - width * t) / 2;
	const int64_t top = (frame_.Height() - int64_t(half_height) * t) / 2;

	for (uint32_t row = 0; row < half_height; ++row)
	{
		// The filled bar is the lower half of the picture.
		const uint8_t* empty_bar = picture.pixels.data() + size_t(row) * width;
		const uint8_t* full_bar = picture.pixels.data() + size_t(row + half_height) * width;
		for (int64_t column = 0; column < width; ++column)
		{
			const uint8_t index = column < filled ? full_bar[column] : empty_bar[column];
			frame_.FillBlock(left + column * t, top + row * t, menu_scale_, frame_.Color(index));
		}
	}
}

void MenuDrawerSoft::DrawPaused()
{
	const int64_t t = menu_scale_;
	const PictureSize size = pause_picture_.size;
	DrawOpaquePicture((frame_.Width() - int64_t(size.width) * t) / 2, (frame_.Height() - int64_t(size.height) * t) / 2, pause_picture_);
}

void MenuDrawerSoft::DrawGameBackground()
{
	const CelPicture& picture = background_picture_;
	if (picture.pixels.empty())
		return;
	const int64_t t = menu_scale_;
	const int64_t tile_width = picture.size.width * t;
	const int64_t tile_height = picture.size.height * t;
	for (int64_t y = 0; y < frame_.Height(); y += tile_height)
		for (int64_t x = 0; x < frame_.Width(); x += tile_width)
			DrawOpaquePicture(x, y, picture);
}

void MenuDrawerSoft::DrawBriefBar()
{
	const CelPicture& picture = brief_bar_picture_;
	if (picture.pixels.empty() || picture.size.width == 0)
		return;
	const int64_t t = menu_scale_;
	const int64_t top = frame_.Height() - int64_t(picture.size.height) * t;
	DrawOpaquePicture(0, top, picture);
	for (uint32_t row = 0; row < picture.size.height; ++row)
	{
		const uint8_t last = picture.pixels[size_t(row) * picture.size.width + picture.size.width - 1];
		FillRowTail(int64_t(picture.size.width) * t, top + row * t, menu_scale_, frame_.Color(last));
	}
}

void MenuDrawerSoft::DrawPlayerTorso(int x, int y, uint8_t color)
{
	const CelPicture& picture = player_torso_picture_;
	const int shift = c_torso_shifts[color % 11];
	const int64_t t = menu_scale_;
	for (uint32_t row = 0; row < picture.size.height && !picture.pixels.empty(); ++row)
		for (uint32_t column = 0; column < picture.size.width; ++column)
		{
			uint8_t index = picture.pixels[size_t(row) * picture.size.width + column];
			if (index == 255)
				continue;
			if (index >= 224 && index < 240)
				index = uint8_t(index + shift);
			frame_.FillBlock(x + column * t, y + row * t, menu_scale_, frame_.Color(index));
		}
}

// Draws every texel with no transparency, stops at the first row below the frame and skips rows
// wholly above it.
void MenuDrawerSoft::DrawOpaquePicture(int64_t x, int64_t y, const CelPicture& picture)
{
	const int64_t t = menu_scale_;
	for (uint32_t row = 0; row < picture.size.height && !picture.pixels.empty(); ++row)
	{
		const int64_t screen_y = y + row * t;
		if (screen_y >= frame_.Height())
			break;
		if (screen_y + t <= 0)
			continue;
		const uint8_t* source = picture.pixels.data() + size_t(row) * picture.size.width;
		for (uint32_t column = 0; column < picture.size.width; ++column)
			frame_.FillBlock(x + column * t, screen_y, menu_scale_, frame_.Color(source[column]));
	}
}

// Fills from x to the frame's right edge for the given number of rows.
void MenuDrawerSoft::FillRowTail(int64_t x, int64_t y, uint32_t rows, uint32_t color)
{
	frame_.FillRect(x, y, frame_.Width(), y + rows, color);
}

} // namespace Varkhold
