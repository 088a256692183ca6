#pragma once

#include "host/menu_base.h"

namespace Varkhold
{

class HostCommands;

// Asks before ending the program; Enter quits, Esc goes back.
class QuitMenu final : public MenuBase
{
public:
	QuitMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands);

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

private:
	HostCommands& host_commands_;
};

} // namespace Varkhold
