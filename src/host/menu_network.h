#pragma once

#include "host/menu_base.h"

#include <array>

namespace Varkhold
{

class HostCommands;

// Leads to joining a server, starting one, and the player's setup.
class NetworkMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 3;

	NetworkMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands);
	~NetworkMenu() override;

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

	// For tests.
	MenuBase* GetChild(uint32_t row) const { return children_[row].get(); }

private:
	std::array<std::unique_ptr<MenuBase>, c_rows> children_;
	uint32_t current_row_ = 0;
};

} // namespace Varkhold
