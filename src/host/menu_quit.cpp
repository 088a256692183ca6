/*
 * Runs the quit confirmation page. Draw shows a three-line question in a small panel, and Enter
 * asks the host to quit.
 */
#include "host/menu_quit.h"

#include "host/host_commands.h"

namespace Varkhold
{

QuitMenu::QuitMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands)
	: MenuBase(parent, sound_engine), host_commands_(host_commands)
{
}

void QuitMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 140 * m.scale, 3 * m.RowStep(), "Quit");
	// Centred on the screen width; the newlines split the text over the panel's three rows.
	PrintText(text_drawer, m, m.width / 2, panel.y0, "Do you really want\nto quit this game?\n(enter/esc)", 0,
		ITextDrawer::Alignment::Center);
}

MenuBase* QuitMenu::ProcessEvent(const SystemEvent& event)
{
	// The program ends after this frame; the page stays until then.
	if (GetPressedKey(event) == KeyCode::Enter)
		host_commands_.Quit();
	return this;
}

} // namespace Varkhold
