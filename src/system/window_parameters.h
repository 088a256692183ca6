#pragma once

#include "system/video_modes.h"

#include <cstdint>
#include <optional>

namespace Varkhold
{

constexpr int c_min_window_width = 320;
constexpr int c_min_window_height = 200;
constexpr int c_max_window_size = 4096;
constexpr int c_max_msaa_level = 4;

int ClampWindowWidth(int width);
int ClampWindowHeight(int height);
int ClampMsaaLevel(int level);

// The largest pixel size up to the requested one (and at least 1) that leaves a
// viewport of at least the minimum window size.
uint32_t ReducePixelSize(int width, int height, int requested_pixel_size);

struct FullscreenChoice
{
	int display = 0; // index into the video modes list
	int frequency = 0;
};

// Where a fullscreen mode of exactly this size can be had: a display index out of
// range means the first display; a refresh rate that is not offered gives way to the
// size's first one (60 when it lists none). Nothing when no such size is offered.
std::optional<FullscreenChoice> ChooseFullscreenMode(
	const VideoModes& modes, int width, int height, int frequency, int display);

} // namespace Varkhold
