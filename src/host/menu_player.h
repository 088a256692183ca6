#pragma once

#include "host/menu_base.h"
#include "host/menu_text_field.h"

namespace Varkhold
{

class Settings;

// "Player setup:": the nick name and the colour, stored by Accept.
class PlayerSetupMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 3;
	static constexpr uint32_t c_colors = 11;
	// A stored name is shown up to this length; typing stops one character earlier.
	static constexpr size_t c_name_max_length = 15;
	static constexpr size_t c_name_typed_max_length = 14;

	PlayerSetupMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, Settings& settings);

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

private:
	Settings& settings_;
	uint32_t current_row_ = 0;
	std::string name_;
	uint32_t color_ = 0; // 0 to 10
};

} // namespace Varkhold
