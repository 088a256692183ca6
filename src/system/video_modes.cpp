/*
 * Builds each display's list of usable modes from SDL. AddVideoMode merges only consecutive modes
 * of the same size, so the grouping depends on SDL's order: 1920x1080@60, 1920x1080@144,
 * 1280x720@60 give two entries, the first with rates 60 and 144.
 */
#include "system/video_modes.h"

#include <SDL.h>

namespace Varkhold
{

void AddVideoMode(std::vector<VideoMode>& display_modes, int width, int height, int frequency)
{
	// A new size starts an entry; the same size as the last entry only adds a rate.
	if (display_modes.empty() || display_modes.back().width != width || display_modes.back().height != height)
		display_modes.push_back(VideoMode{width, height, {}});
	display_modes.back().supported_frequencies.push_back(frequency);
}

void ListVideoModes(VideoModes& out_modes, std::vector<int>& out_display_indices)
{
	out_modes.clear();
	out_display_indices.clear();
	const int display_count = SDL_GetNumVideoDisplays();
	for (int display = 0; display < display_count; ++display)
	{
		const int mode_count = SDL_GetNumDisplayModes(display);
		if (mode_count <= 0)
			continue;
		// The entry is added before filtering, so a display whose modes are all rejected still
		// gets an empty list and an index.
		std::vector<VideoMode>& display_modes = out_modes.emplace_back();
		out_display_indices.push_back(display);
		for (int i = 0; i < mode_count; ++i)
		{
			SDL_DisplayMode mode;
			if (SDL_GetDisplayMode(display, i, &mode) != 0)
				continue;
			const int bits = int(SDL_BITSPERPIXEL(mode.format));
			if ((bits != 24 && bits != 32) || mode.refresh_rate <= 0)
				continue;
			AddVideoMode(display_modes, mode.w, mode.h, mode.refresh_rate);
		}
	}
}

} // namespace Varkhold
