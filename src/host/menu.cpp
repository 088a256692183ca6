/*
 * Tracks the current menu page, where null means the menu is closed, and passes each event to it;
 * the page returns the page to show next. Escape goes to the current page's parent, or reopens the
 * main page when the menu is closed.
 */
#include "host/menu.h"

#include "host/menu_main.h"

namespace Varkhold
{

Menu::Menu(HostCommands& host_commands, SharedDrawersPtr shared_drawers, const std::shared_ptr<Sound::SoundEngine>& sound_engine)
	: shared_drawers_(std::move(shared_drawers))
	, main_menu_(std::make_unique<MainMenu>(host_commands, sound_engine))
	, current_(main_menu_.get())
{
}

Menu::~Menu() = default;

bool Menu::IsActive() const
{
	return current_ != nullptr;
}

void Menu::ProcessEvents(const SystemEvents& events)
{
	for (const SystemEvent& event : events)
	{
		if (GetPressedKey(event) == KeyCode::Escape)
		{
			if (current_ != nullptr)
			{
				current_->PlayMenuSound(MenuSound::c_back);
				SetCurrent(current_->GetParent());
			}
			else
			{
				current_ = main_menu_.get();
				main_menu_->PlayMenuSound(MenuSound::c_back);
				main_menu_->OnActivated();
			}
		}
		// The page may close the menu itself (a game start deactivates it) before it
		// answers; its answer decides.
		if (current_ != nullptr)
			SetCurrent(current_->ProcessEvent(event));
	}
}

void Menu::Draw()
{
	if (current_ != nullptr)
		current_->Draw(shared_drawers_->GetMenu(), shared_drawers_->GetText());
}

void Menu::Deactivate()
{
	current_ = nullptr;
}

void Menu::SetCurrent(MenuBase* const page)
{
	// OnActivated runs only when the page changes to a different one, so a page that returns
	// itself is not re-activated on every event.
	if (page != current_ && page != nullptr)
		page->OnActivated();
	current_ = page;
}

} // namespace Varkhold
