#pragma once

#include "host/menu_base.h"

namespace Varkhold
{

class HostCommands;
class Settings;

// The renderer and its options. The rows follow the renderer chosen on the page,
// which takes effect at the next window creation ("Apply Now").
class GraphicsMenu final : public MenuBase
{
public:
	static constexpr uint32_t c_software_rows = 4;
	static constexpr uint32_t c_opengl_rows = 8;
	static constexpr int c_min_pixel_size = 1;
	static constexpr int c_max_pixel_size = 5;

	GraphicsMenu(MenuBase* parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands);

	void Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer) override;
	MenuBase* ProcessEvent(const SystemEvent& event) override;

	uint32_t GetRowCount() const { return software_ ? c_software_rows : c_opengl_rows; }

private:
	void ProcessSoftwareRow(KeyCode key);
	void ProcessOpenGLRow(KeyCode key);
	void FlipSetting(const char* name, bool default_value);
	void ChangeMsaaLevel(KeyCode key);
	void ApplyNow();

	HostCommands& host_commands_;
	Settings& settings_;
	bool software_ = false;
	uint32_t current_row_ = 0;
};

} // namespace Varkhold
