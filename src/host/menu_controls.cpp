/*
 * Lets the player rebind nine movement actions, each stored in the settings as an integer key code
 * under its own name, with a default key. Drawing reads every binding and stores the default where
 * one is missing. Enter on a row starts waiting mode, in which the next key press is written to
 * that row's setting. GetParent keeps Esc on this page while waiting, so the press can cancel the
 * waiting.
 */
#include "host/menu_controls.h"

#include "common/settings.h"

namespace Varkhold
{

namespace
{

struct KeyBinding
{
	const char* label;
	const char* setting;
	KeyCode default_key;
};

// Indexed by current_row_. The setting name is the key written when that row's binding changes.
constexpr KeyBinding c_bindings[ControlsMenu::c_rows] = {
	{"Move Forward", "in_key_forward", KeyCode::W},
	{"Move Backward", "in_key_backward", KeyCode::S},
	{"Strafe Left", "in_key_left", KeyCode::A},
	{"Strafe Right", "in_key_right", KeyCode::D},
	{"Turn Left", "in_key_turn_left", KeyCode::Left},
	{"Turn Right", "in_key_turn_right", KeyCode::Right},
	{"Look Up", "in_key_look_up", KeyCode::Up},
	{"Look Down", "in_key_look_down", KeyCode::Down},
	{"Jump", "in_key_jump", KeyCode::Space},
};

} // namespace

ControlsMenu::ControlsMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, Settings& settings)
	: MenuBase(parent, sound_engine), settings_(settings)
{
}

MenuBase* ControlsMenu::GetParent()
{
	// Returning this while waiting stops Esc from leaving the page, so ProcessEvent receives it
	// and ends the waiting.
	return waiting_for_key_ ? this : parent_;
}

void ControlsMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 200 * m.scale, int(c_rows) * m.RowStep(), "Controls");
	for (uint32_t row = 0; row < c_rows; ++row)
	{
		const KeyBinding& binding = c_bindings[row];
		const int y = panel.y0 + int(row) * m.RowStep();
		const int code = settings_.GetOrSetInt(binding.setting, int(binding.default_key));
		const bool current = row == current_row_;
		// Colour 2 marks the row waiting for a key, in both label and value. Otherwise the current
		// label gets 3, other labels 0, and values 1.
		const bool asking = current && waiting_for_key_;
		PrintText(text_drawer, m, panel.x0 + 115 * m.scale, y, binding.label, asking ? 2 : RowColor(current, 3, 0),
			ITextDrawer::Alignment::Right);
		// Any number may stand in the settings file; unknown codes have an empty name.
		PrintText(text_drawer, m, panel.x0 + 130 * m.scale, y, asking ? "?" : GetKeyName(KeyCode(uint32_t(code))),
			asking ? 2 : 1, ITextDrawer::Alignment::Left);
	}
}

MenuBase* ControlsMenu::ProcessEvent(const SystemEvent& event)
{
	const std::optional<KeyCode> key = GetPressedKey(event);
	if (!key)
		return this;
	// While waiting, every key press ends the waiting, Up and Down included. Any key but Escape
	// becomes the binding.
	if (waiting_for_key_)
	{
		waiting_for_key_ = false;
		if (*key != KeyCode::Escape)
		{
			settings_.SetInt(c_bindings[current_row_].setting, int(*key));
			PlayMenuSound(MenuSound::c_choose);
		}
	}
	else if (*key == KeyCode::Up)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = PreviousRow(current_row_, c_rows);
	}
	else if (*key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = NextRow(current_row_, c_rows);
	}
	else if (*key == KeyCode::Enter)
		waiting_for_key_ = true;
	return this;
}

} // namespace Varkhold
