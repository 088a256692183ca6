/*
 * Runs the player setup page with three rows: Accept, the nick name and the colour. The
 * constructor reads the name and colour from the settings, and editing changes only the members.
 * Accept writes both settings back and hands back the parent page; nothing else here writes them.
 */
#include "host/menu_player.h"

#include "common/settings.h"

namespace Varkhold
{

namespace
{

// The colour from the settings file, brought into 0 to 10 as a modulo.
uint32_t NormalizeColor(const int color)
{
	// Example: 25 gives 3, while -1 stays -1 under the C++ remainder and is then lifted to 10.
	const int c = color % int(PlayerSetupMenu::c_colors);
	return uint32_t(c < 0 ? c + int(PlayerSetupMenu::c_colors) : c);
}

} // namespace

PlayerSetupMenu::PlayerSetupMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, Settings& settings)
	: MenuBase(parent, sound_engine)
	, settings_(settings)
	, name_(std::string(settings.GetOrSetString("cl_name", "n00b")).substr(0, c_name_max_length))
	, color_(NormalizeColor(settings.GetOrSetInt("cl_color", 0)))
{
}

void PlayerSetupMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	// Rows here are five units taller than the line height, unlike the standard RowStep.
	const int row_step = m.scale * (m.line_height + 5);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 210 * m.scale, 5 * row_step, "Player setup:");
	const int label_x = panel.x0 + 75 * m.scale;
	const int value_x = panel.x0 + 85 * m.scale;

	PrintText(text_drawer, m, label_x, panel.y0, "Accept", RowColor(current_row_ == 0, 2, 0), ITextDrawer::Alignment::Right);

	const int name_y = panel.y0 + row_step;
	// On the name row an underscore is appended as the cursor.
	const std::string name = current_row_ == 1 ? name_ + "_" : name_;
	PrintText(text_drawer, m, label_x, name_y, "Nick name:", 0, ITextDrawer::Alignment::Right);
	PrintText(text_drawer, m, value_x, name_y, name.c_str(), RowColor(current_row_ == 1, 2, 1), ITextDrawer::Alignment::Left);

	const int color_y = panel.y0 + 2 * row_step;
	PrintText(text_drawer, m, label_x, color_y, "Color:", RowColor(current_row_ == 2, 2, 0), ITextDrawer::Alignment::Right);
	// The colour index, 0 to 10, fits in the byte the torso drawer takes.
	menu_drawer.DrawPlayerTorso(value_x, color_y, uint8_t(color_));
}

MenuBase* PlayerSetupMenu::ProcessEvent(const SystemEvent& event)
{
	const std::optional<KeyCode> key = GetPressedKey(event);
	if (key == KeyCode::Up)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = PreviousRow(current_row_, c_rows);
	}
	else if (key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = NextRow(current_row_, c_rows);
	}
	else if (current_row_ == 2 && key == KeyCode::Left)
		color_ = PreviousRow(color_, c_colors);
	else if (current_row_ == 2 && key == KeyCode::Right)
		color_ = NextRow(color_, c_colors);
	else if (current_row_ == 0 && key == KeyCode::Enter)
	{
		settings_.SetInt("cl_color", int(color_));
		settings_.SetString("cl_name", name_.c_str());
		PlayMenuSound(MenuSound::c_choose);
		return parent_;
	}
	else if (current_row_ == 1 && key == KeyCode::Backspace)
	{
		if (!name_.empty())
			name_.pop_back();
	}
	else if (const std::optional<char> c = GetCharInput(event); c && current_row_ == 1)
	{
		if (name_.size() < c_name_typed_max_length)
			name_.push_back(*c);
	}
	return this;
}

} // namespace Varkhold
