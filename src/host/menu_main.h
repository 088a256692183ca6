#pragma once

#include "host/menu_base.h"

#include <array>

namespace Varkhold
{

class HostCommands;

// The root page: new game, network, save, load, options, quit. The save row is
// unavailable, and skipped, while no single-player game runs.
class MainMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 6;
	static constexpr uint32_t c_save_row = 2;

	MainMenu(HostCommands& host_commands, const std::shared_ptr<Sound::SoundEngine>& sound_engine);
	~MainMenu() override;

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

	// For tests.
	uint32_t GetCurrentRow() const { return current_row_; }
	MenuBase* GetChild(uint32_t row) const { return children_[row].get(); }

private:
	bool IsRowAvailable(uint32_t row);

	HostCommands& host_commands_;
	std::array<std::unique_ptr<MenuBase>, c_rows> children_;
	uint32_t current_row_ = 0;
};

} // namespace Varkhold
