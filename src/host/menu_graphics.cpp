/*
 * Edits the renderer settings and asks the host for a video restart on request. software_ picks
 * one of two row layouts. The software layout has Renderer, Pixel size, Shadows and Apply Now (4
 * rows). The OpenGL layout has Renderer, Dynamic lighting, Shadows, three texture-filtering
 * switches, msaa and Apply Now (8 rows). Draw rebuilds the row list from the settings on every
 * call. ProcessEvent handles the rows that mean the same in both layouts and passes the rest to
 * ProcessSoftwareRow or ProcessOpenGLRow. Every change is written to the settings at once.
 */
#include "host/menu_graphics.h"

#include "common/settings.h"
#include "host/host_commands.h"
#include "system/window_parameters.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Varkhold
{

namespace
{

const char* OnOff(const bool on)
{
	return on ? "On" : "Off";
}

// The settings file may hold any number; the window uses it clamped like this.
int GetMsaaLevel(const Settings& settings)
{
	return ClampMsaaLevel(settings.GetInt("r_msaa_level", 2));
}

std::string MsaaText(const int level)
{
	// The level is a power-of-two exponent: 2 gives 1 << 2, shown as "4x", and 0 gives "Off".
	return level == 0 ? "Off" : std::to_string(1u << level) + "x";
}

struct Row
{
	const char* label;
	std::string value;
};

} // namespace

GraphicsMenu::GraphicsMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands)
	: MenuBase(parent, sound_engine)
	, host_commands_(host_commands)
	, settings_(host_commands.GetSettings())
	, software_(settings_.GetOrSetBool("r_software_rendering", false))
{
}

void GraphicsMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	// The panel keeps the OpenGL layout's height in both layouts.
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 270 * m.scale, int(c_opengl_rows) * m.RowStep(), "Graphics");
	const int label_x = panel.x0 + 175 * m.scale;
	const int value_x = panel.x0 + 185 * m.scale;

	std::vector<Row> rows;
	rows.push_back({"Renderer", settings_.GetOrSetBool("r_software_rendering", false) ? "Software" : "OpenGL"});
	if (software_)
	{
		rows.push_back({"Pixel size", std::to_string(settings_.GetOrSetInt("r_software_scale", 1))});
		rows.push_back({"Shadows", OnOff(settings_.GetOrSetBool("r_shadows", true))});
	}
	else
	{
		rows.push_back({"Dynamic lighting", OnOff(settings_.GetOrSetBool("r_dynamic_lighting", true))});
		rows.push_back({"Shadows", OnOff(settings_.GetOrSetBool("r_shadows", true))});
		rows.push_back({"Textures filtering", OnOff(settings_.GetBool("r_filter_textures", false))});
		rows.push_back({"Menu textures filtering", OnOff(settings_.GetBool("r_filter_menu_textures", false))});
		rows.push_back({"HUD textures filtering", OnOff(settings_.GetBool("r_filter_hud_textures", false))});
		rows.push_back({"msaa", MsaaText(GetMsaaLevel(settings_))});
	}

	for (uint32_t row = 0; row < rows.size(); ++row)
	{
		const int y = panel.y0 + int(row) * m.RowStep();
		const bool current = row == current_row_;
		PrintText(text_drawer, m, label_x, y, rows[row].label, RowColor(current, 3, 0), ITextDrawer::Alignment::Right);
		PrintText(text_drawer, m, value_x, y, rows[row].value.c_str(), RowColor(current, 2, 1), ITextDrawer::Alignment::Left);
	}
	// Apply Now is always the last row: 3 in the software layout, 7 in OpenGL.
	const uint32_t apply_row = GetRowCount() - 1;
	PrintText(text_drawer, m, (label_x + value_x) / 2, panel.y0 + int(apply_row) * m.RowStep(), "Apply Now",
		RowColor(current_row_ == apply_row, 2, 0), ITextDrawer::Alignment::Center);
}

MenuBase* GraphicsMenu::ProcessEvent(const SystemEvent& event)
{
	const std::optional<KeyCode> key = GetPressedKey(event);
	if (!key)
		return this;
	// Row 0 (Renderer) and row 2 (Shadows) mean the same in both layouts and are handled here.
	// Other row numbers depend on software_. Enter, Left and Right all flip a two-state row.
	const bool toggle = *key == KeyCode::Enter || *key == KeyCode::Left || *key == KeyCode::Right;
	if (*key == KeyCode::Up)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = PreviousRow(current_row_, GetRowCount());
	}
	else if (*key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = NextRow(current_row_, GetRowCount());
	}
	else if (current_row_ == 0 && toggle)
	{
		// Switching the renderer changes the row count, but current_row_ is 0 here, which is valid
		// in both layouts.
		software_ = !software_;
		settings_.SetBool("r_software_rendering", software_);
		PlayMenuSound(MenuSound::c_move);
	}
	else if (current_row_ == 2 && toggle)
		FlipSetting("r_shadows", true);
	else if (software_)
		ProcessSoftwareRow(*key);
	else
		ProcessOpenGLRow(*key);
	return this;
}

void GraphicsMenu::ProcessSoftwareRow(const KeyCode key)
{
	if (current_row_ == 1 && (key == KeyCode::Left || key == KeyCode::Right))
	{
		// Clamped before the step, so no number from the settings file overflows.
		const int pixel_size = std::clamp(settings_.GetInt("r_software_scale", 1), c_min_pixel_size, c_max_pixel_size);
		const int step = key == KeyCode::Left ? -1 : 1;
		// With 9 in the file, the value is first clamped to 5. Right then stores 5 again, and Left
		// stores 4.
		settings_.SetInt("r_software_scale", std::clamp(pixel_size + step, c_min_pixel_size, c_max_pixel_size));
		PlayMenuSound(MenuSound::c_slider);
	}
	else if (current_row_ == 3 && key == KeyCode::Enter)
		ApplyNow();
}

void GraphicsMenu::ProcessOpenGLRow(const KeyCode key)
{
	// Rows 1 and 3 to 5 flip on any toggle key. msaa moves only with Left and Right, and Apply Now
	// reacts only to Enter.
	const bool toggle = key == KeyCode::Enter || key == KeyCode::Left || key == KeyCode::Right;
	if (current_row_ == 1 && toggle)
		FlipSetting("r_dynamic_lighting", true);
	else if (current_row_ == 3 && toggle)
		FlipSetting("r_filter_textures", false);
	else if (current_row_ == 4 && toggle)
		FlipSetting("r_filter_menu_textures", false);
	else if (current_row_ == 5 && toggle)
		FlipSetting("r_filter_hud_textures", false);
	else if (current_row_ == 6 && (key == KeyCode::Left || key == KeyCode::Right))
		ChangeMsaaLevel(key);
	else if (current_row_ == 7 && key == KeyCode::Enter)
		ApplyNow();
}

void GraphicsMenu::FlipSetting(const char* const name, const bool default_value)
{
	// A missing setting reads as default_value, so the first flip stores its opposite.
	settings_.SetBool(name, !settings_.GetBool(name, default_value));
	PlayMenuSound(MenuSound::c_move);
}

void GraphicsMenu::ChangeMsaaLevel(const KeyCode key)
{
	int level = GetMsaaLevel(settings_);
	// Left stops at 0 and Right at c_max_msaa_level; the sound plays only when the level moves.
	if (key == KeyCode::Left && level != 0)
	{
		--level;
		PlayMenuSound(MenuSound::c_move);
	}
	else if (key == KeyCode::Right && level < c_max_msaa_level)
	{
		++level;
		PlayMenuSound(MenuSound::c_move);
	}
	// Written even when unchanged, so an out-of-range number from the file is replaced by the
	// clamped level.
	settings_.SetInt("r_msaa_level", level);
}

void GraphicsMenu::ApplyNow()
{
	PlayMenuSound(MenuSound::c_move);
	// The settings already hold every change; this only asks the host to restart the video.
	host_commands_.VidRestart();
}

} // namespace Varkhold
