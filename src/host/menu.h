#pragma once

#include "client/shared_drawers.h"
#include "system/system_event.h"

#include <memory>

namespace Varkhold
{

class HostCommands;
class MainMenu;
class MenuBase;

namespace Sound
{
class SoundEngine;
}

// The menu tree's root: the main menu with all pages under it, and the page that
// is current (none while the menu is closed). Esc opens the main menu or goes
// back one page; every event then goes to the current page.
class Menu
{
public:
	// Builds the whole tree and opens the main menu. The sound engine is the host's
	// member: it may be absent, or replaced, while the menu lives.
	Menu(HostCommands& host_commands, SharedDrawersPtr shared_drawers, const std::shared_ptr<Sound::SoundEngine>& sound_engine);
	~Menu();

	Menu(const Menu&) = delete;
	Menu& operator=(const Menu&) = delete;

	bool IsActive() const;
	void ProcessEvents(const SystemEvents& events);
	void Draw();
	// Closes the menu (a game starts or ends).
	void Deactivate();

	// The page shown now; for tests.
	MenuBase* GetCurrentPage() const { return current_; }

private:
	void SetCurrent(MenuBase* page);

	const SharedDrawersPtr shared_drawers_;
	const std::unique_ptr<MainMenu> main_menu_;
	MenuBase* current_ = nullptr;
};

} // namespace Varkhold
