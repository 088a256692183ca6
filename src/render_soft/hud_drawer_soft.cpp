/*
 * Draws the status bar, weapon icon, health, ammunition and armour numbers, and a blended
 * crosshair into the software frame, turning every picture pixel into a scale_ x scale_ block. The
 * constructor loads each CEL picture once and empties any that is too small for the indexing done
 * later; every draw path then skips an empty picture. DrawHud places pixels through DrawPicture
 * and DrawNumber, which write via the FrameWriter, so positions off the viewport are cut rather
 * than written out of bounds.
 */
#include "render_soft/hud_drawer_soft.h"

#include "common/log.h"
#include "resources/game_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Varkhold
{

namespace
{

// The status bar picture holds two 32-row strips. The normal bar starts at row 12 and the minimap
// variant at row 44, so the picture needs at least 76 rows.
constexpr uint32_t c_status_bar_height = 32;
constexpr uint32_t c_status_bar_first_line = 12;
constexpr uint32_t c_status_bar_minimap_first_line = 44;
constexpr uint32_t c_weapon_icons_count = 8;

// A value below its threshold is drawn in the warning row of the digits. For example, health 24 is
// below 25.
constexpr uint32_t c_health_threshold = 25;
constexpr uint32_t c_ammo_threshold = 10;
constexpr uint32_t c_armor_threshold = 10;

} // namespace

HudDrawerSoft::HudDrawerSoft(
	std::shared_ptr<const GameResources> game_resources,
	const RenderingContextSoft& rendering_context,
	std::shared_ptr<SharedDrawers> shared_drawers)
	: HudDrawerBase(std::move(game_resources), std::move(shared_drawers))
	, frame_(rendering_context)
{
	CreateCrosshairImage(crosshair_picture_);

	LoadPicture("WICONS.CEL", weapon_icons_picture_);
	// Eight icons side by side, each at least 3 wide and the strip at least 3 high, keep
	// icon_width - 2 and icons_height - 2 in DrawHud above zero.
	if (weapon_icons_picture_.size.width < c_weapon_icons_count * 3 || weapon_icons_picture_.size.height < 3)
		weapon_icons_picture_ = {};

	LoadPicture("BFONT2.CEL", digits_picture_);
	// Ten digits across, and at least 3 rows so that (height - 1) / 2 is at least one row per
	// digit line.
	if (digits_picture_.size.width < 10 || digits_picture_.size.height < 3)
		digits_picture_ = {};
	// Index 0 of the digits is their background.
	std::replace(digits_picture_.pixels.begin(), digits_picture_.pixels.end(), uint8_t(0), uint8_t(255));

	LoadPicture("STATUS2.CEL", status_bar_picture_);
	// Reading rows 44 to 75 needs at least 76 rows.
	if (status_bar_picture_.size.height < c_status_bar_minimap_first_line + c_status_bar_height)
		status_bar_picture_ = {};
}

void HudDrawerSoft::LoadPicture(const char* file_name, CelPicture& out)
{
	LoadCel(*game_resources_->vfs, file_name, out);
}

void HudDrawerSoft::DrawPicture(int64_t x, int64_t y, const uint8_t* pixels, uint32_t stride, uint32_t width, uint32_t height)
{
	// Each source pixel at (column, row) covers x + column * s to x + column * s + s; rows run
	// with stride, so a sub-rectangle of a wider picture can be drawn.
	const int64_t s = scale_;
	for (uint32_t row = 0; row < height; ++row)
		for (uint32_t column = 0; column < width; ++column)
		{
			const uint8_t index = pixels[size_t(row) * stride + column];
			if (index != 255)
				frame_.FillBlock(x + column * s, y + row * s, scale_, frame_.Color(index));
		}
}

// The digit picture is ten equal cells wide, with a normal row and a warning row of height (h - 1)
// / 2 each, one line apart. The number is centred in the 32-row bar. For example, digit_height 13
// gives y = Height - (13 + 9) * s.
void HudDrawerSoft::DrawNumber(int64_t x, uint32_t value, uint32_t warning_threshold)
{
	if (digits_picture_.pixels.empty())
		return;
	const uint32_t digit_width = digits_picture_.size.width / 10;
	const uint32_t digit_height = (digits_picture_.size.height - 1) / 2;
	const int64_t s = scale_;
	const int64_t y = frame_.Height() - (int64_t(digit_height) + (int64_t(c_status_bar_height) - int64_t(digit_height)) / 2) * s;
	// Below the threshold the second row, the warning colour.
	const uint32_t first_line = value < warning_threshold ? digit_height + 1 : 0;

	char text[16];
	std::snprintf(text, sizeof(text), "%d", int(value));
	const int64_t length = int64_t(std::strlen(text));
	for (int64_t i = 0; i < length; ++i)
	{
		// Any character outside 0-9 wraps to a large unsigned value and is skipped.
		const uint32_t digit = uint32_t(text[i] - '0');
		if (digit > 9)
			continue;
		// Digit i ends (length - i) cells left of x, so the last digit ends at x. For example,
		// "42" with cell width 12 and scale 2 starts '4' at x - 48 and '2' at x - 24. The cell's
		// last column is left out.
		DrawPicture(
			x - digit_width * s * (length - i), y,
			digits_picture_.pixels.data() + size_t(first_line) * digits_picture_.size.width + digit * digit_width,
			digits_picture_.size.width, digit_width - 1, digit_height);
	}
}

// The crosshair is centred, then moved down 4 * s. Index 0 is left untouched, and other pixels are
// averaged with the frame rather than overwritten.
void HudDrawerSoft::DrawCrosshair()
{
	const int64_t s = scale_;
	const uint32_t width = crosshair_picture_.size.width;
	const uint32_t height = crosshair_picture_.size.height;
	const int64_t x0 = (frame_.Width() - s * width) / 2;
	const int64_t y0 = (frame_.Height() - s * height) / 2 + 4 * s;
	for (uint32_t row = 0; row < height; ++row)
		for (uint32_t column = 0; column < width; ++column)
		{
			const uint8_t index = crosshair_picture_.pixels[size_t(row) * width + column];
			if (index == 0)
				continue;
			const uint32_t color = frame_.Color(index);
			const int64_t x = x0 + column * s, y = y0 + row * s;
			frame_.ForEachPixel(x, y, x + s, y + s, [color](int, int, uint32_t& pixel) { pixel = FrameWriter::Blend(pixel, color); });
		}
}

void HudDrawerSoft::DrawHud(bool minimap_shown, const char* map_name)
{
	const int64_t s = scale_;
	// Centres the bar. With an empty picture, width 0 still gives the centre used for the numbers.
	const int64_t x0 = frame_.Width() / 2 - int64_t(status_bar_picture_.size.width * scale_) / 2;
	const uint32_t weapon = current_weapon_index_;

	if (!status_bar_picture_.pixels.empty())
	{
		const uint32_t first_line = minimap_shown ? c_status_bar_minimap_first_line : c_status_bar_first_line;
		DrawPicture(
			x0, frame_.Height() - c_status_bar_height * s,
			status_bar_picture_.pixels.data() + size_t(first_line) * status_bar_picture_.size.width,
			status_bar_picture_.size.width, status_bar_picture_.size.width, c_status_bar_height);
	}

	if (minimap_shown)
	{
		// With the minimap shown, only health and the keys and stat line are drawn; the weapon
		// icon, ammunition and armour are not.
		DrawNumber(x0 + 104 * s, player_state_.health, c_health_threshold);
		DrawKeysAndStat(int(x0), map_name != nullptr ? map_name : "");
		return;
	}

	// A weapon number from outside has no icon and no ammunition.
	if (weapon < c_weapon_icons_count && !weapon_icons_picture_.pixels.empty())
	{
		// The source skips the strip's first row (offset icons_width) and each cell's first column
		// (+1), trimming one texel on every side.
		const uint32_t icons_width = weapon_icons_picture_.size.width;
		const uint32_t icons_height = weapon_icons_picture_.size.height;
		const uint32_t icon_width = icons_width / c_weapon_icons_count;
		DrawPicture(
			x0 + 106 * s, frame_.Height() - s * (icons_height + 3),
			weapon_icons_picture_.pixels.data() + icons_width + weapon * icon_width + 1,
			icons_width, icon_width - 2, icons_height - 2);
	}
	DrawNumber(x0 + 104 * s, player_state_.health, c_health_threshold);
	// Weapon 0 has no ammunition counter, and an index at or past PlayerState::c_weapon_count
	// would read past ammo.
	if (weapon != 0 && weapon < PlayerState::c_weapon_count)
		DrawNumber(x0 + 205 * s, player_state_.ammo[weapon], c_ammo_threshold);
	DrawNumber(x0 + 315 * s, player_state_.armor, c_armor_threshold);
}

} // namespace Varkhold
