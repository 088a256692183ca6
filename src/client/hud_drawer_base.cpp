/*
 * Draws HUD parts: a timed message, the small health, ammo and armor line, the key symbols beside
 * a stat area, and a crosshair picture. The setters store the message and player state, and the
 * draw methods read them later. Positions are in 320-wide units multiplied by scale_, which is
 * fixed when the object is built.
 */
#include "client/hud_drawer_base.h"

#include "client/shared_drawers.h"

#include <algorithm>
#include <cstdio>

namespace Varkhold
{

namespace
{

uint32_t ComputeHudScale(IMenuDrawer& menu_drawer)
{
	const ViewportSize viewport = menu_drawer.GetViewportSize();
	// A 1280 x 720 viewport gives 720 / 320 = 2; a viewport under 320 pixels either way still
	// gives 1.
	return std::max(1u, std::min(viewport.width, viewport.height) / 320u);
}

constexpr ITextDrawer::FontColor c_message_color = ITextDrawer::FontColor::Color3;
constexpr ITextDrawer::FontColor c_small_hud_color = ITextDrawer::FontColor::Color4;
constexpr ITextDrawer::FontColor c_stat_color = ITextDrawer::FontColor::Color0;

} // namespace

// scale_ is computed once here, so a later viewport size change does not alter it.
HudDrawerBase::HudDrawerBase(std::shared_ptr<const GameResources> game_resources, std::shared_ptr<SharedDrawers> shared_drawers)
	: game_resources_(std::move(game_resources))
	, shared_drawers_(std::move(shared_drawers))
	, scale_(ComputeHudScale(shared_drawers_->GetMenu()))
{
}

void HudDrawerBase::SetMessage(const MapData::Message& message, Time current_time)
{
	current_message_duration_ = message.delay;
	current_message_lines_ = message.texts;
	current_message_start_ = current_time;
}

void HudDrawerBase::ResetMessage()
{
	// A default Time marks that no message is shown.
	current_message_start_ = Time();
}

void HudDrawerBase::SetPlayerState(const PlayerState& player_state, uint32_t current_weapon_index)
{
	player_state_ = player_state;
	current_weapon_index_ = current_weapon_index;
}

void HudDrawerBase::DrawCurrentMessage(Time current_time)
{
	// The message shows while the elapsed seconds stay at or below its delay.
	if (current_message_start_ == Time() ||
		(current_time - current_message_start_).ToSeconds() > current_message_duration_)
		return;

	const int scale = int(scale_);
	const int viewport_width = int(shared_drawers_->GetMenu().GetViewportSize().width);
	ITextDrawer& text_drawer = shared_drawers_->GetText();
	for (const MapData::Message::Text& line : current_message_lines_)
	{
		// x -1 centres the line at the middle of the viewport.
		if (line.x == -1)
			text_drawer.Print(viewport_width / 2, line.y * scale, line.data.c_str(), scale_, c_message_color, ITextDrawer::Alignment::Center);
		else
			text_drawer.Print(line.x * scale, line.y * scale, line.data.c_str(), scale_, c_message_color, ITextDrawer::Alignment::Left);
	}
}

void HudDrawerBase::DrawSmallHud()
{
	char ammo_text[4] = " "; // At most three digits: the count is a byte.
	// Weapon 0 and indexes past the weapon count leave the ammo field blank.
	if (current_weapon_index_ != 0 && current_weapon_index_ < PlayerState::c_weapon_count)
		std::snprintf(ammo_text, sizeof(ammo_text), "%3d", int(player_state_.ammo[current_weapon_index_]));

	char line[16];
	// Health 100, ammo 25 and armor 0 print as "100/ 25/  0", 11 characters in a 16-byte buffer.
	std::snprintf(line, sizeof(line), "%3d/%s/%3d", int(player_state_.health), ammo_text, int(player_state_.armor));

	const int scale = int(scale_);
	const int line_height = int(shared_drawers_->GetText().GetLineHeight());
	const int viewport_height = int(shared_drawers_->GetMenu().GetViewportSize().height);
	// The line's top sits one scaled line height plus 5 scaled pixels above the bottom.
	shared_drawers_->GetText().Print(
		7 * scale, viewport_height - scale * line_height - 5 * scale,
		line, scale_, c_small_hud_color, ITextDrawer::Alignment::Left);
}

void HudDrawerBase::DrawKeysAndStat(int x, const char* map_name)
{
	const int scale = int(scale_);
	const int viewport_height = int(shared_drawers_->GetMenu().GetViewportSize().height);
	ITextDrawer& text_drawer = shared_drawers_->GetText();
	const auto print = [&](int px, int py, const char* text)
	{
		text_drawer.Print(px, py, text, scale_, c_stat_color, ITextDrawer::Alignment::Left);
	};

	// The font draws the key symbols at the character codes 4 to 7.
	struct KeySymbol
	{
		uint8_t bit;
		char code;
		int dx, dy;
	};
	// Keys 1 and 2 sit in the higher row (28 up) and keys 4 and 8 in the lower row (14 up), in
	// columns 113 and 133.
	static constexpr KeySymbol c_keys[]{
		{1, 4, 113, 28},
		{2, 5, 133, 28},
		{4, 6, 113, 14},
		{8, 7, 133, 14},
	};
	for (const KeySymbol& key : c_keys)
	{
		if ((player_state_.keys_mask & key.bit) == 0)
			continue;
		const char text[2]{key.code, 0};
		print(x + key.dx * scale, viewport_height - key.dy * scale, text);
	}

	const int line_height = int(shared_drawers_->GetText().GetLineHeight());
	print(x + 150 * scale, viewport_height - 27 * scale, "Time: ");
	// With line height 10 the map name sits 14 scaled units above the bottom, below "Time: " at
	// 27.
	print(x + 150 * scale, viewport_height - (24 - line_height) * scale, map_name);
}

void HudDrawerBase::CreateCrosshairImage(CelPicture& out)
{
	constexpr int c_size = int(c_crosshair_size);
	constexpr int c_center = c_size / 2;
	out.size = PictureSize{c_crosshair_size, c_crosshair_size};
	// Zero everywhere except the crosshair arms set below.
	out.pixels.assign(c_crosshair_size * c_crosshair_size, 0);

	// Brightest nearest the centre.
	for (int distance = 4; distance <= 7; ++distance)
	{
		const uint8_t color = uint8_t(159 - (distance - 4));
		// Four arms reach from distance 4 to 7, leaving the three pixels nearest the centre empty
		// on each side; colours run from 159 at distance 4 down to 156.
		out.pixels[size_t(c_center * c_size + c_center + distance)] = color;
		out.pixels[size_t(c_center * c_size + c_center - distance)] = color;
		out.pixels[size_t((c_center + distance) * c_size + c_center)] = color;
		out.pixels[size_t((c_center - distance) * c_size + c_center)] = color;
	}
}

} // namespace Varkhold
