#pragma once

#include "host/menu_base.h"

namespace Varkhold
{

class Settings;

// Binds the nine movement keys. Enter waits for the next key press, which
// becomes the row's binding; Esc cancels the waiting.
class ControlsMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 9;

	ControlsMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, Settings& settings);

	// Itself while waiting for a key, so Esc reaches the page and ends the waiting.
	MenuBase* GetParent() override;
	// Stores the default of every binding that is missing.
	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

	bool IsWaitingForKey() const { return waiting_for_key_; }

private:
	Settings& settings_;
	uint32_t current_row_ = 0;
	bool waiting_for_key_ = false;
};

} // namespace Varkhold
