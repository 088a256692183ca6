#pragma once

#include "render_soft/frame_writer.h"

#include <cstdint>

namespace Varkhold
{

// What a line is drawn with: a clip rectangle (max exclusive), a colour and a thickness.
struct LineState
{
	int32_t clip_x_min = 0, clip_y_min = 0, clip_x_max = 0, clip_y_max = 0;
	uint32_t color = 0;
	uint32_t thickness = 1;
};

// Clip rectangle in whole pixels; it is cut at the viewport when drawing.
LineState MakeLineState(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max, uint32_t color, uint32_t thickness);

// A thick line between two points in 16.16 pixels, blended (byte-wise average)
// with the frame. Walks columns when mainly horizontal, else rows.
void DrawLine(const FrameWriter& frame, const LineState& state, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

} // namespace Varkhold
