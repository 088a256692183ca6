/*
 * Runs the video settings page over a copy of the window's modes, listed per display. The page
 * keeps three indices: the display, the resolution within that display's list, and the rate within
 * that resolution's frequencies. StoreSettings writes every change of an index or of the two
 * windowed size fields to the settings at once. An index of 0 into an empty list is possible, so
 * GetDisplayModes, GetChosenMode and GetChosenRate check bounds and give null or 0 instead. Apply
 * Now only asks the host to restart video and writes nothing itself.
 */
#include "host/menu_video.h"

#include "common/settings.h"
#include "host/host_commands.h"
#include "system/system_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Varkhold
{

namespace
{

// Position of the value in the list, or nothing.
template <typename List, typename Predicate>
std::optional<uint32_t> FindIndex(const List& list, Predicate&& predicate)
{
	// Returns the first match, so with duplicate entries the earliest index wins.
	const auto it = std::find_if(list.begin(), list.end(), predicate);
	if (it == list.end())
		return std::nullopt;
	return uint32_t(it - list.begin());
}

std::optional<uint32_t> FindSize(const std::vector<VideoMode>& modes, const int width, const int height)
{
	return FindIndex(modes, [&](const VideoMode& mode) { return mode.width == width && mode.height == height; });
}

std::optional<uint32_t> FindRate(const VideoMode& mode, const int rate)
{
	return FindIndex(mode.supported_frequencies, [&](const int frequency) { return frequency == rate; });
}

// The text of a window size from the settings; a value that does not fit the
// field's five digits leaves it empty (an empty field is not stored).
std::string SizeFieldText(const int value)
{
	if (value < 0 || value > 99999)
		return {};
	return std::to_string(value);
}

uint32_t Step(const uint32_t index, const uint32_t count, const bool next)
{
	return next ? NextRow(index, count) : PreviousRow(index, count);
}

} // namespace

VideoModes CopyWindowVideoModes(HostCommands& host_commands)
{
	const SystemWindow* const window = host_commands.GetSystemWindow();
	return window != nullptr ? window->GetSupportedVideoModes() : VideoModes{};
}

VideoMenu::VideoMenu(MenuBase* const parent, const std::shared_ptr<Sound::SoundEngine>& sound_engine, HostCommands& host_commands,
	VideoModes video_modes)
	: MenuBase(parent, sound_engine)
	, host_commands_(host_commands)
	, settings_(host_commands.GetSettings())
	, video_modes_(std::move(video_modes))
	, width_(SizeFieldText(settings_.GetInt("r_window_width", 0)).c_str(), c_size_max_length)
	, height_(SizeFieldText(settings_.GetInt("r_window_height", 0)).c_str(), c_size_max_length)
{
	// The result is unused here; Draw and the fullscreen row read the flag again each time they
	// need it.
	settings_.GetOrSetBool("r_fullscreen", false);
	const int display = settings_.GetOrSetInt("r_fullscreen_display", 0);
	// Example: a stored display 3 with two displays gives 1, and -2 gives 0. With no displays at
	// all the index is 0.
	display_ = video_modes_.empty() ? 0 : uint32_t(std::clamp(display, 0, int(video_modes_.size()) - 1));

	if (const std::vector<VideoMode>* const modes = GetDisplayModes())
	{
		const std::optional<uint32_t> size = FindSize(
			*modes, settings_.GetInt("r_fullscreen_width", 0), settings_.GetInt("r_fullscreen_height", 0));
		// A stored size that the display does not list falls back to the first entry, and the rate
		// index then stays 0.
		resolution_ = size.value_or(0);
		if (size)
			rate_ = FindRate((*modes)[*size], settings_.GetInt("r_fullscreen_frequency", 0)).value_or(0);
	}
}

const std::vector<VideoMode>* VideoMenu::GetDisplayModes() const
{
	// Null both for an index past the list and for a display with an empty list, so a non-null
	// result always has at least one entry.
	if (display_ >= video_modes_.size() || video_modes_[display_].empty())
		return nullptr;
	return &video_modes_[display_];
}

const VideoMode* VideoMenu::GetChosenMode() const
{
	const std::vector<VideoMode>* const modes = GetDisplayModes();
	return modes != nullptr && resolution_ < modes->size() ? &(*modes)[resolution_] : nullptr;
}

int VideoMenu::GetChosenRate() const
{
	const VideoMode* const mode = GetChosenMode();
	return mode != nullptr && rate_ < mode->supported_frequencies.size() ? mode->supported_frequencies[rate_] : 0;
}

void VideoMenu::Draw(IMenuDrawer& menu_drawer, ITextDrawer& text_drawer)
{
	const MenuMeasures m = GetMenuMeasures(menu_drawer, text_drawer);
	const MenuPanel panel = DrawTextPage(menu_drawer, text_drawer, m, 260 * m.scale, int(c_rows) * m.RowStep(), "Video");
	const int label_x = panel.x0 + 180 * m.scale;
	const int value_x = panel.x0 + 190 * m.scale;

	const VideoMode* const mode = GetChosenMode();
	char resolution[32] = "";
	if (mode != nullptr)
		std::snprintf(resolution, sizeof(resolution), "%dx%d", mode->width, mode->height);
	// The rate text stays empty, not "0", when the chosen entry has no rate at that index.
	const std::string rate = mode != nullptr && rate_ < mode->supported_frequencies.size() ? std::to_string(GetChosenRate()) : "";

	const std::string values[c_apply_row] = {
		settings_.GetOrSetBool("r_fullscreen", false) ? "On" : "Off",
		std::to_string(display_),
		resolution,
		rate,
		width_.GetShownText(current_row_ == 4),
		height_.GetShownText(current_row_ == 5),
	};
	constexpr const char* c_labels[c_apply_row] = {"Fullscreen", "Display", "Fullscreen Resolution",
		"Fullscreen Refresh Rate", "Windowed width", "Windowed height"};
	for (uint32_t row = 0; row < c_apply_row; ++row)
	{
		const int y = panel.y0 + int(row) * m.RowStep();
		const bool current = row == current_row_;
		PrintText(text_drawer, m, label_x, y, c_labels[row], RowColor(current, 3, 0), ITextDrawer::Alignment::Right);
		PrintText(text_drawer, m, value_x, y, values[row].c_str(), RowColor(current, 2, 1), ITextDrawer::Alignment::Left);
	}
	PrintText(text_drawer, m, (label_x + value_x) / 2, panel.y0 + int(c_apply_row) * m.RowStep(), "Apply Now",
		RowColor(current_row_ == c_apply_row, 2, 0), ITextDrawer::Alignment::Center);
}

MenuBase* VideoMenu::ProcessEvent(const SystemEvent& event)
{
	// Size-field rows see every event first, so digits and Backspace are handled here. The same
	// event then goes on to the key handling below.
	if (current_row_ == 4 || current_row_ == 5)
		ProcessSizeField(current_row_ == 4 ? width_ : height_, event);

	const std::optional<KeyCode> key = GetPressedKey(event);
	if (!key)
		return this;
	const bool sideways = *key == KeyCode::Left || *key == KeyCode::Right;
	if (*key == KeyCode::Up || *key == KeyCode::Down)
	{
		PlayMenuSound(MenuSound::c_move);
		current_row_ = Step(current_row_, c_rows, *key == KeyCode::Down);
	}
	else if (current_row_ == c_apply_row && *key == KeyCode::Enter)
	{
		PlayMenuSound(MenuSound::c_choose);
		host_commands_.VidRestart();
	}
	else if (current_row_ == 0 && (sideways || *key == KeyCode::Enter))
	{
		// Toggled directly in the settings; the page keeps no copy of the flag.
		settings_.SetBool("r_fullscreen", !settings_.GetBool("r_fullscreen", false));
		PlayMenuSound(MenuSound::c_choose);
	}
	else if (current_row_ >= 1 && current_row_ <= 3 && sideways)
		// Left takes the next entry of a list, Right the previous one.
		ProcessSideways(*key == KeyCode::Left);
	return this;
}

void VideoMenu::ProcessSizeField(MenuTextField& field, const SystemEvent& event)
{
	// Backspace on an empty field changes nothing in it, but the settings are still written.
	if (GetPressedKey(event) == KeyCode::Backspace)
	{
		field.RemoveLast();
		StoreSettings();
	}
	else if (const std::optional<char> c = GetCharInput(event); c && std::isdigit(static_cast<unsigned char>(*c)))
	{
		// Only digits get in, and Append refuses anything beyond the fifth digit.
		field.Append(*c);
		StoreSettings();
	}
}

void VideoMenu::ProcessSideways(const bool next)
{
	// Snapshot to tell whether anything moved. With a one-entry list the Change methods return
	// early, and then neither the sound nor a write happens.
	const uint32_t display = display_, resolution = resolution_, rate = rate_;
	if (current_row_ == 1)
		ChangeDisplay(next);
	else if (current_row_ == 2)
		ChangeResolution(next);
	else
		ChangeRate(next);
	if (display == display_ && resolution == resolution_ && rate == rate_)
		return;
	PlayMenuSound(MenuSound::c_choose);
	StoreSettings();
}

void VideoMenu::ChangeDisplay(const bool next)
{
	if (video_modes_.size() < 2)
		return;
	const VideoMode* const previous_mode = GetChosenMode();
	const int previous_width = previous_mode != nullptr ? previous_mode->width : 0;
	const int previous_height = previous_mode != nullptr ? previous_mode->height : 0;
	// Width, height and rate are copied before display_ changes, so the same mode can be looked
	// for on the new display.
	const int previous_rate = GetChosenRate();

	display_ = Step(display_, uint32_t(video_modes_.size()), next);
	const std::vector<VideoMode>* const modes = GetDisplayModes();
	const std::optional<uint32_t> size =
		modes != nullptr && previous_mode != nullptr ? FindSize(*modes, previous_width, previous_height) : std::nullopt;
	// Example: with 1920x1080 at 60 chosen, if the new display lists that size with rates 75 and
	// 60, resolution_ points at it and rate_ becomes 1.
	if (size)
	{
		resolution_ = *size;
		rate_ = FindRate((*modes)[*size], previous_rate).value_or(0);
		return;
	}
	// No such size there: the first entry, keeping the rate index only while that entry has it.
	resolution_ = 0;
	const VideoMode* const mode = GetChosenMode();
	if (mode == nullptr || rate_ >= mode->supported_frequencies.size())
		rate_ = 0;
}

void VideoMenu::ChangeResolution(const bool next)
{
	const std::vector<VideoMode>* const modes = GetDisplayModes();
	if (modes == nullptr || modes->size() < 2)
		return;
	const int previous_rate = GetChosenRate();
	resolution_ = Step(resolution_, uint32_t(modes->size()), next);
	// The rate value is kept when the new entry lists it; otherwise the entry's first rate is
	// used. For example, 144 moving to an entry with 60 and 75 gives index 0.
	rate_ = FindRate((*modes)[resolution_], previous_rate).value_or(0);
}

void VideoMenu::ChangeRate(const bool next)
{
	const VideoMode* const mode = GetChosenMode();
	if (mode == nullptr || mode->supported_frequencies.size() < 2)
		return;
	rate_ = Step(rate_, uint32_t(mode->supported_frequencies.size()), next);
}

void VideoMenu::StoreSettings()
{
	settings_.SetInt("r_fullscreen_display", int(display_));
	if (const VideoMode* const mode = GetChosenMode())
	{
		settings_.SetInt("r_fullscreen_width", mode->width);
		settings_.SetInt("r_fullscreen_height", mode->height);
		// A frequency is written only when the rate index fits; otherwise the stored frequency
		// stays.
		if (rate_ < mode->supported_frequencies.size())
			settings_.SetInt("r_fullscreen_frequency", GetChosenRate());
	}
	// An emptied field is not written, so the previous windowed size remains in the settings.
	if (!width_.GetText().empty())
		settings_.SetString("r_window_width", width_.GetText().c_str());
	if (!height_.GetText().empty())
		settings_.SetString("r_window_height", height_.GetText().c_str());
}

} // namespace Varkhold
