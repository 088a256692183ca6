/*
 * Root page of the menu tree. It owns six child pages, one per row of the main picture. The
 * constructor builds each child with this page as its parent, in picture row order. ProcessEvent
 * moves between rows and, on Enter, returns the child of the current row as the next current page.
 */
#include "host/menu_main.h"

#include "host/host_commands.h"
#include "host/menu_network.h"
#include "host/menu_new_game.h"
#include "host/menu_options.h"
#include "host/menu_quit.h"
#include "host/menu_save_load.h"

namespace Varkhold
{

MainMenu::MainMenu(HostCommands& host_commands, const std::shared_ptr<Sound::SoundEngine>& sound_engine)
	: MenuBase(nullptr, sound_engine), host_commands_(host_commands)
{
	children_[0] = std::make_unique<NewGameMenu>(this, sound_engine, host_commands);
	children_[1] = std::make_unique<NetworkMenu>(this, sound_engine, host_commands);
	children_[2] = std::make_unique<SaveLoadMenu>(this, sound_engine, host_commands, SaveLoadMenu::Mode::Save);
	children_[3] = std::make_unique<SaveLoadMenu>(this, sound_engine, host_commands, SaveLoadMenu::Mode::Load);
	children_[4] = std::make_unique<OptionsMenu>(this, sound_engine, host_commands);
	children_[5] = std::make_unique<QuitMenu>(this, sound_engine, host_commands);
}

MainMenu::~MainMenu()
{
	// Children are released from last to first, the reverse of their construction.
	for (uint32_t i = c_rows; i-- > 0;)
		children_[i].reset();
}

void MainMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	std::array<IMenuDrawer::PictureColor, c_rows> colors{};
	for (uint32_t row = 0; row < c_rows; ++row)
	{
		if (!IsRowAvailable(row))
			colors[row] = IMenuDrawer::PictureColor::Unavailable;
		else if (row == current_row_)
			colors[row] = IMenuDrawer::PictureColor::Current;
	}
	DrawPicturePage(menu_drawer, text_drawer, IMenuDrawer::MenuPicture::Main, "Main", colors);
}

MenuBase* MainMenu::ProcessEvent(const SystemEvent& event)
{
	const std::optional<KeyCode> key = GetPressedKey(event);
	// Comparing the optional with a key code is false for events with no pressed key, so those
	// fall through to return this.
	if (key == KeyCode::Up || key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		const auto step = [&] { return key == KeyCode::Up ? PreviousRow(current_row_, c_rows) : NextRow(current_row_, c_rows); };
		current_row_ = step();
		// One extra step is enough because the save row is the only one that can be unavailable.
		// Down from row 1 with no single-player game running lands on 2, then on 3.
		if (!IsRowAvailable(current_row_))
			current_row_ = step();
	}
	else if (key == KeyCode::Enter)
	{
		PlayMenuSound(MenuSound::c_choose);
		return children_[current_row_].get();
	}
	return this;
}

bool MainMenu::IsRowAvailable(const uint32_t row)
{
	return row != c_save_row || host_commands_.IsSingleplayerGameRunning();
}

} // namespace Varkhold
