#pragma once

#include <vector>

namespace Varkhold
{

struct VideoMode
{
	int width = 0;
	int height = 0;
	std::vector<int> supported_frequencies;
};

// Per listed display, its sizes with their refresh rates.
using VideoModes = std::vector<std::vector<VideoMode>>;

// Adds one mode to a display's list: consecutive modes of one size share an entry.
void AddVideoMode(std::vector<VideoMode>& display_modes, int width, int height, int frequency);

// The displays' usable modes (24 or 32 bits, known refresh rate), in the platform's order.
// Displays without modes are left out, so the list index is not the platform's display
// index: out_display_indices maps one to the other.
void ListVideoModes(VideoModes& out_modes, std::vector<int>& out_display_indices);

} // namespace Varkhold
