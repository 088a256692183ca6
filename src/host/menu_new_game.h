#pragma once

#include "host/menu_base.h"

namespace Varkhold
{

class HostCommands;

// Chooses the difficulty of a new single-player game and starts it.
class NewGameMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 3; // easy, normal, hard

	NewGameMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands);

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

private:
	HostCommands& host_commands_;
	uint32_t current_row_ = 1; // normal
};

} // namespace Varkhold
