/*
 * Derives letter widths from the font picture and integer menu and console scales from the
 * viewport size.
 */
#include "client/drawers_scale.h"

#include <algorithm>

namespace Varkhold
{

bool BuildLetterWidthTable(std::span<const uint8_t> font_pixels, LetterWidthTable& out)
{
	if (font_pixels.size() != size_t(c_font_width) * c_font_height)
		return false;

	for (uint32_t code = 0; code < 256; ++code)
	{
		// Code 65 lies in column 1 and row 4, at cell_x 16 and cell_y 40.
		const uint32_t cell_x = (code & 15) * c_font_cell_width;
		const uint32_t cell_y = (code >> 4) * c_font_cell_height;
		uint32_t rightmost = 2;
		// Rows 1 to 8 and columns from 2 are searched; 255 is the background.
		for (uint32_t row = 1; row <= 8; ++row)
		{
			const uint8_t* line = font_pixels.data() + (cell_y + row) * c_font_width + cell_x;
			for (uint32_t column = 2; column < c_font_cell_width; ++column)
				if (line[column] != 255)
					rightmost = std::max(rightmost, column);
		}
		// Rightmost column 2, and so an empty cell, gives width 1; column 15 gives 14.
		out[code] = uint8_t(rightmost - 1);
	}
	out[uint8_t(' ')] = 5;
	return true;
}

uint32_t ComputeMenuScale(const ViewportSize& viewport_size)
{
	// 1/320 and 1/200 of the viewport: 1280 x 720 gives 3.6, damped to 3.06 and so 3; 1920 x 1080
	// gives 5.4, times 0.75 is 4.05 and so 4.
	float scale = std::min(float(viewport_size.width) * 0.003125f, float(viewport_size.height) * 0.005f);
	if (scale > 3.0f)
	{
		if (scale <= 4.0f)
			scale *= 1.0f - 0.25f * (scale - 3.0f);
		else
			scale *= 0.75f;
	}
	return std::max(1u, uint32_t(scale));
}

uint32_t ComputeConsoleScale(const ViewportSize& viewport_size)
{
	const float screens = std::min(float(viewport_size.height) * 0.005f, float(viewport_size.width) * 0.003125f);
	const uint32_t scale = std::max(1u, uint32_t(screens * 0.75f));
	uint32_t power = 1;
	// 1920 x 1080 gives 5.4 * 0.75 = 4.05, so scale 4 and power 4; 1280 x 720 gives 2.7, so scale
	// 2 and power 2.
	while (power * 2 <= scale)
		power *= 2;
	return power;
}

} // namespace Varkhold
