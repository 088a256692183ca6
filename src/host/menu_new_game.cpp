/*
 * Handles the difficulty page of a new single-player game. Up and Down move the highlight among
 * the three rows. Enter starts the game through the host with the chosen row's flag and hands back
 * nullptr instead of this page.
 */
#include "host/menu_new_game.h"

#include "host/host_commands.h"

#include <array>

namespace Varkhold
{

NewGameMenu::NewGameMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands)
	: MenuBase(parent, sound_engine), host_commands_(host_commands)
{
}

void NewGameMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	// Value-initialized, so every row except the current one keeps the zero value of PictureColor.
	std::array<IMenuDrawer::PictureColor, c_rows> colors{};
	colors[current_row_] = IMenuDrawer::PictureColor::Current;
	DrawPicturePage(menu_drawer, text_drawer, IMenuDrawer::MenuPicture::NewGame, "Difficulty", colors);
}

MenuBase* NewGameMenu::ProcessEvent(const SystemEvent& event)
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
	else if (key == KeyCode::Enter)
	{
		PlayMenuSound(MenuSound::c_choose);
		// Rows easy, normal, hard are the difficulty flags 1, 2, 4.
		host_commands_.NewGame(1u << current_row_);
		return nullptr;
	}
	return this;
}

} // namespace Varkhold
