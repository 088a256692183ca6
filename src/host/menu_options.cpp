/*
 * Runs the options page. Three rows open sub-pages, five flip boolean settings, and five move
 * sliders of 16 positions, with labels and setting names taken from the fixed tables below. The
 * constructor reads every switch and slider from the settings once. After that, FlipSwitch and
 * MoveSlider change the in-memory copy and write the setting back at once, so the page and the
 * settings stay in step. Draw lays out the rows with the same row ranges that ProcessEvent uses to
 * decide how a key acts.
 */
#include "host/menu_options.h"

#include "common/settings.h"
#include "host/host_commands.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

constexpr float c_min_fov = 75.0f;
constexpr float c_max_fov = 100.0f;
// Index into c_slider_options of the field-of-view slider. It is the only slider mapped onto
// c_min_fov to c_max_fov instead of 0 to 1.
constexpr uint32_t c_fov_slider = 4;

constexpr const char* c_page_labels[OptionsMenu::c_pages] = {"Controls...", "Video...", "Graphics..."};

struct SwitchOption
{
	const char* label;
	const char* setting;
	bool default_value;
	bool stored_by_default; // read with GetOrSetBool
};

// Order matches the switch rows: entry i is row c_first_switch_row + i, and switches_[i] holds its
// value.
constexpr SwitchOption c_switch_options[OptionsMenu::c_switches] = {
	{"Alaways Run", "sv_always_run", true, true},
	{"Crosshair", "cl_crosshair", true, true},
	{"Reverse Mouse", "in_reverse_mouse", false, true},
	{"Weapon Reset", "cl_weapon_reset", false, true},
	{"Fake perspective", "cl_old_style_perspective", false, false},
};

struct SliderOption
{
	const char* label;
	const char* setting;
};

constexpr SliderOption c_slider_options[OptionsMenu::c_sliders] = {
	{"Brightness ", "r_brightness"},
	{"FX Volume", "s_volume"},
	{"CD Volume", "cd_volume"},
	{"Mouse Sensetivity", "cl_mouse_speed"},
	{"Field Of View", "cl_fov"},
};

// Slider bar: a left end, seven middle pieces and a right end of the font; the knob.
constexpr const char c_slider_bar[] = "\x01\x08\x08\x08\x08\x08\x08\x08\x02";
constexpr const char c_slider_knob[] = "\x03";

// A value of 0 to 1 (or any number the settings file holds) as a slider position.
int ToSliderPosition(const float fraction)
{
	// Example: 0.5 gives 7.5, which lround rounds away from zero to 8, and 2.0 gives 30, which is
	// cut to 15.
	const float scaled = fraction * float(OptionsMenu::c_slider_steps);
	// Also turns NaN into 0, before the rounding could see it.
	const float clamped = scaled >= 0.0f ? std::min(scaled, float(OptionsMenu::c_slider_steps)) : 0.0f;
	return int(std::lround(clamped));
}

} // namespace

OptionsMenu::OptionsMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands)
	: MenuBase(parent, sound_engine)
	, settings_(host_commands.GetSettings())
	, controls_menu_(this, sound_engine, host_commands.GetSettings())
	, video_menu_(this, sound_engine, host_commands, CopyWindowVideoModes(host_commands))
	, graphics_menu_(this, sound_engine, host_commands)
{
	for (uint32_t i = 0; i < c_switches; ++i)
	{
		const SwitchOption& option = c_switch_options[i];
		switches_[i] = option.stored_by_default ? settings_.GetOrSetBool(option.setting, option.default_value)
												: settings_.GetBool(option.setting, option.default_value);
	}
	for (uint32_t i = 0; i < c_sliders; ++i)
	{
		// Only the FOV slider stores degrees. The other sliders keep the 0 to 1 fraction directly
		// and default to 0.5.
		if (i == c_fov_slider)
		{
			// Example: the default 90 gives (90 - 75) / 25 = 0.6, which is position 9. A stored
			// 120 is first clamped to 100 and gives position 15.
			const float fov = settings_.GetOrSetFloat(c_slider_options[i].setting, 90.0f);
			// NaN stays NaN here and becomes position 0.
			const float clamped = fov < c_min_fov ? c_min_fov : (fov > c_max_fov ? c_max_fov : fov);
			slider_positions_[i] = ToSliderPosition((clamped - c_min_fov) / (c_max_fov - c_min_fov));
		}
		else
			slider_positions_[i] = ToSliderPosition(settings_.GetOrSetFloat(c_slider_options[i].setting, 0.5f));
	}
}

OptionsMenu::~OptionsMenu() = default;

// Returns the member sub-page for rows 0 to 2 and nullptr for any other row.
MenuBase* OptionsMenu::GetPage(const uint32_t row)
{
	switch (row)
	{
	case 0:
		return &controls_menu_;
	case 1:
		return &video_menu_;
	case 2:
		return &graphics_menu_;
	default:
		return nullptr;
	}
}

void OptionsMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 210 * m.scale, int(c_rows) * m.RowStep(), "Options");
	const int label_x = panel.x0 + 130 * m.scale;
	const int value_x = panel.x0 + 140 * m.scale;
	for (uint32_t row = 0; row < c_rows; ++row)
	{
		const int y = panel.y0 + int(row) * m.RowStep();
		const bool current = row == current_row_;
		if (row < c_first_switch_row)
			PrintText(text_drawer, m, label_x, y, c_page_labels[row], RowColor(current, 3, 0), ITextDrawer::Alignment::Right);
		else if (row < c_first_slider_row)
		{
			const uint32_t index = row - c_first_switch_row;
			// Switch labels are always printed in colour 0; only the On/Off value shows which row
			// is current.
			PrintText(text_drawer, m, label_x, y, c_switch_options[index].label, 0, ITextDrawer::Alignment::Right);
			PrintText(text_drawer, m, value_x, y, switches_[index] ? "On" : "Off", RowColor(current, 2, 1), ITextDrawer::Alignment::Left);
		}
		else
		{
			const uint32_t index = row - c_first_slider_row;
			PrintText(text_drawer, m, label_x, y, c_slider_options[index].label, RowColor(current, 3, 0), ITextDrawer::Alignment::Right);
			PrintText(text_drawer, m, value_x, y, c_slider_bar, 0, ITextDrawer::Alignment::Left);
			// The knob moves in steps of 15/4 scaled units, cut by integer division: position 8
			// gives 120/4 = 30, and position 15 gives 225/4 = 56.
			const int knob_x = value_x + m.scale * (slider_positions_[index] * c_slider_steps / 4);
			PrintText(text_drawer, m, knob_x, y, c_slider_knob, 2, ITextDrawer::Alignment::Left);
		}
	}
}

MenuBase* OptionsMenu::ProcessEvent(const SystemEvent& event)
{
	const std::optional<KeyCode> key = GetPressedKey(event);
	if (!key)
		return this;
	const bool sideways = *key == KeyCode::Left || *key == KeyCode::Right;
	if (*key == KeyCode::Up)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = PreviousRow(current_row_, c_rows);
	}
	else if (*key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = NextRow(current_row_, c_rows);
	}
	else if (current_row_ < c_first_switch_row && *key == KeyCode::Enter)
	{
		PlayMenuSound(MenuSound::c_choose);
		// Hands back the chosen sub-page instead of this. The condition above guarantees the row
		// is 0 to 2 here.
		return GetPage(current_row_);
	}
	else if (current_row_ >= c_first_switch_row && current_row_ < c_first_slider_row && (sideways || *key == KeyCode::Enter))
		FlipSwitch(current_row_ - c_first_switch_row);
	else if (current_row_ >= c_first_slider_row && sideways)
		MoveSlider(current_row_ - c_first_slider_row, *key == KeyCode::Left ? -1 : 1);
	return this;
}

// Left, Right and Enter all just toggle the switch. The new value is written to the setting before
// the sound plays.
void OptionsMenu::FlipSwitch(const uint32_t index)
{
	switches_[index] = !switches_[index];
	settings_.SetBool(c_switch_options[index].setting, switches_[index]);
	PlayMenuSound(MenuSound::c_choose);
}

void OptionsMenu::MoveSlider(const uint32_t index, const int step)
{
	// Clamped to 0 to 15. Left at 0 or Right at 15 leaves the position unchanged and returns with
	// no write and no sound.
	const int position = std::clamp(slider_positions_[index] + step, 0, c_slider_steps);
	if (position == slider_positions_[index])
		return;
	slider_positions_[index] = position;
	// FOV example: position 12 gives 0.8, which is stored as 75 + 25 * 0.8 = 95 degrees. The other
	// sliders store 0.8 itself.
	const float fraction = float(position) / float(c_slider_steps);
	settings_.SetFloat(c_slider_options[index].setting,
		index == c_fov_slider ? c_min_fov + (c_max_fov - c_min_fov) * fraction : fraction);
	PlayMenuSound(MenuSound::c_slider);
}

} // namespace Varkhold
