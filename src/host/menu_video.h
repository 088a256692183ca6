#pragma once

#include "host/menu_base.h"
#include "host/menu_text_field.h"
#include "system/video_modes.h"

namespace Varkhold
{

class HostCommands;
class Settings;

// Fullscreen mode, display, resolution, refresh rate and window size. Choices
// are stored at once and take effect at the next window creation ("Apply Now").
class VideoMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_rows = 7;
	static constexpr uint32_t c_apply_row = 6;
	static constexpr size_t c_size_max_length = 5;

	// The modes are the window's, copied when the page is built.
	VideoMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands,
		VideoModes video_modes);

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

	void StoreSettings();

	// For tests.
	uint32_t GetDisplayIndex() const { return display_; }
	uint32_t GetResolutionIndex() const { return resolution_; }
	uint32_t GetRateIndex() const { return rate_; }

private:
	// Nothing when the display lists no modes.
	const std::vector<VideoMode>* GetDisplayModes() const;
	const VideoMode* GetChosenMode() const;
	int GetChosenRate() const; // 0 when there is none

	void ChangeDisplay(bool next);
	void ChangeResolution(bool next);
	void ChangeRate(bool next);
	void ProcessSideways(bool next);
	void ProcessSizeField(MenuTextField& field, const SystemEvent& event);

	HostCommands& host_commands_;
	Settings& settings_;
	const VideoModes video_modes_;
	uint32_t current_row_ = 0;
	uint32_t display_ = 0;
	uint32_t resolution_ = 0; // into the display's list
	uint32_t rate_ = 0; // into the chosen entry's rates
	MenuTextField width_;
	MenuTextField height_;
};

// The window's modes; none when there is no window.
VideoModes CopyWindowVideoModes(HostCommands& host_commands);

} // namespace Varkhold
