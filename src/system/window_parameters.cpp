/*
 * Keeps window settings within supported limits and finds a fullscreen mode. The clamps bound size
 * and MSAA level, ReducePixelSize limits the software scale, and ChooseFullscreenMode picks a
 * display and refresh rate from the listed modes.
 */
#include "system/window_parameters.h"

#include <algorithm>

namespace Varkhold
{

int ClampWindowWidth(int width)
{
	return std::clamp(width, c_min_window_width, c_max_window_size);
}

int ClampWindowHeight(int height)
{
	return std::clamp(height, c_min_window_height, c_max_window_size);
}

int ClampMsaaLevel(int level)
{
	return std::clamp(level, 0, c_max_msaa_level);
}

uint32_t ReducePixelSize(int width, int height, int requested_pixel_size)
{
	// Computed, not counted down: the requested value comes from the settings file.
	const int largest_fitting = std::min(width / c_min_window_width, height / c_min_window_height);
	// 1024x600 with 5 requested gives min(5, min(3, 3)) = 3. A window narrower than 320 makes the
	// limit 0, and the max makes it 1.
	return uint32_t(std::max(1, std::min(requested_pixel_size, largest_fitting)));
}

std::optional<FullscreenChoice> ChooseFullscreenMode(
	const VideoModes& modes, int width, int height, int frequency, int display)
{
	if (modes.empty())
		return std::nullopt;
	// An out-of-range display falls back to 0, which exists since the list is not empty.
	if (display < 0 || size_t(display) >= modes.size())
		display = 0;

	for (const VideoMode& mode : modes[size_t(display)])
	{
		if (mode.width != width || mode.height != height)
			continue;
		const std::vector<int>& rates = mode.supported_frequencies;
		if (std::find(rates.begin(), rates.end(), frequency) == rates.end())
			frequency = rates.empty() ? 60 : rates.front();
		return FullscreenChoice{display, frequency};
	}
	return std::nullopt;
}

} // namespace Varkhold
