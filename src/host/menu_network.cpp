/*
 * Offers three child pages: joining a server, starting one, and the player's setup. Up and Down
 * move cyclically between them, and Enter returns the chosen child as the next current page.
 */
#include "host/menu_network.h"

#include "host/host_commands.h"
#include "host/menu_network_connect.h"
#include "host/menu_network_server.h"
#include "host/menu_player.h"

namespace Varkhold
{

namespace
{

// The picture has a fourth row that is never available.
constexpr uint32_t c_picture_rows = 4;

} // namespace

NetworkMenu::NetworkMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands)
	: MenuBase(parent, sound_engine)
{
	children_[0] = std::make_unique<NetworkConnectMenu>(this, sound_engine, host_commands);
	children_[1] = std::make_unique<NetworkCreateServerMenu>(this, sound_engine, host_commands);
	// Player setup is given only the settings, not the host commands.
	children_[2] = std::make_unique<PlayerSetupMenu>(this, sound_engine, host_commands.GetSettings());
}

NetworkMenu::~NetworkMenu() = default;

void NetworkMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	std::array<IMenuDrawer::PictureColor, c_picture_rows> colors{};
	// current_row_ stays within 0 to 2, so it never overwrites the fourth picture row, which is
	// marked unavailable next.
	colors[current_row_] = IMenuDrawer::PictureColor::Current;
	colors[3] = IMenuDrawer::PictureColor::Unavailable;
	DrawPicturePage(menu_drawer, text_drawer, IMenuDrawer::MenuPicture::Network, "Network", colors);
}

MenuBase* NetworkMenu::ProcessEvent(const SystemEvent& event)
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
		return children_[current_row_].get();
	}
	return this;
}

} // namespace Varkhold
