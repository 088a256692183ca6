/*
 * Declares the options page. It owns its controls, video and graphics sub-pages as members and
 * keeps local copies of five switch values and five slider positions, next to a reference to the
 * host's settings.
 */
#pragma once

#include "host/menu_base.h"
#include "host/menu_controls.h"
#include "host/menu_graphics.h"
#include "host/menu_video.h"

#include <array>

namespace Varkhold
{

class HostCommands;
class Settings;

// Game options: the controls, video and graphics pages, five switches and five
// sliders. Every change is stored in the settings at once.
class OptionsMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 13;
	static constexpr uint32_t c_pages = 3;
	static constexpr uint32_t c_switches = 5;
	static constexpr uint32_t c_sliders = 5;
	static constexpr uint32_t c_first_switch_row = c_pages;
	// Rows 0 to 2 open pages, 3 to 7 are switches and 8 to 12 are sliders, which adds up to
	// c_rows.
	static constexpr uint32_t c_first_slider_row = c_first_switch_row + c_switches;
	// Slider positions run from 0 to this value, 16 positions in all.
	static constexpr int c_slider_steps = 15;

	OptionsMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands);
	~OptionsMenu() override;

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

	// For tests.
	int GetSliderPosition(uint32_t slider) const { return slider_positions_[slider]; }
	MenuBase* GetPage(uint32_t row);

private:
	void FlipSwitch(uint32_t index);
	void MoveSlider(uint32_t index, int step);

	Settings& settings_;
	uint32_t current_row_ = 0;
	std::array<bool, c_switches> switches_{};
	std::array<int, c_sliders> slider_positions_{};
	ControlsMenu controls_menu_;
	VideoMenu video_menu_;
	GraphicsMenu graphics_menu_;
};

} // namespace Varkhold
