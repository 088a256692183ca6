/*
 * Draws a thick line between two 16.16 fixed-point points, blending the colour into each pixel it
 * covers. DrawLine clips to the state's rectangle and the frame, and rejects lines that lie wholly
 * outside or have zero length. It then chooses the axis along which the line is longer. WalkLine
 * steps one whole pixel along that axis while the other coordinate follows the slope, plotting
 * thickness pixels across it.
 */
#include "render_soft/draw_line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Varkhold
{

namespace
{

constexpr int64_t c_half = 0x8000;

struct Clip
{
	int64_t min_u, max_u; // along the walk, whole pixels
	int64_t min_v, max_v; // across it
};

// Walks u from one end to the other; v follows the slope. plot(u, v) gets each covered pixel.
template <typename Plot>
void WalkLine(const Clip& clip, uint32_t thickness, int64_t u0, int64_t v0, int64_t u1, int64_t v1, Plot&& plot)
{
	if (u1 < u0)
	{
		std::swap(u0, u1);
		std::swap(v0, v1);
	}
	// 16.16 slope; the caller's choice of axis ensures u1 ≠ u0. Example: 2 pixels across over 4
	// pixels along gives 0x8000.
	const int64_t slope = (v1 - v0) * 65536 / (u1 - u0);
	// Ends are rounded to the nearest whole pixel, and the last pixel is excluded; a u0 of 2.5
	// pixels starts at pixel 3.
	const int64_t first = std::max(clip.min_u, (u0 + c_half) >> 16);
	const int64_t last = std::min(clip.max_u, (u1 + c_half) >> 16);
	if (first >= last)
		return;

	// vc is v at the first pixel's centre, plus a half so that >> 16 rounds to the nearest row.
	int64_t vc = v0 + ((slope * ((first << 16) - u0 + c_half)) >> 16) + c_half;
	const int64_t half_thickness = thickness / 2;
	for (int64_t u = first; u < last; ++u, vc += slope)
	{
		// The band is centred on the line: thickness 3 at row 10 covers rows 9 to 11, and even
		// thicknesses reach one row further forward.
		const int64_t v_begin = std::max(clip.min_v, (vc >> 16) - half_thickness);
		const int64_t v_end = std::min(clip.max_v, (vc >> 16) - half_thickness + int64_t(thickness));
		for (int64_t v = v_begin; v < v_end; ++v)
			plot(u, v);
	}
}

} // namespace

LineState MakeLineState(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max, uint32_t color, uint32_t thickness)
{
	return LineState{x_min, y_min, x_max, y_max, color, thickness};
}

void DrawLine(const FrameWriter& frame, const LineState& state, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
	if (frame.Context().pixels == nullptr)
		return;
	// The rectangle never reaches outside the frame.
	const int64_t x_min = std::max<int64_t>(state.clip_x_min, 0);
	const int64_t y_min = std::max<int64_t>(state.clip_y_min, 0);
	const int64_t x_max = std::min<int64_t>(state.clip_x_max, frame.Width());
	const int64_t y_max = std::min<int64_t>(state.clip_y_max, frame.Height());
	if (x_min >= x_max || y_min >= y_max)
		return;

	// Fixed-point bounds for rejecting lines whose two ends both lie past the same edge.
	const int64_t fx_min = x_min << 16, fy_min = y_min << 16, fx_max = x_max << 16, fy_max = y_max << 16;
	if ((x0 < fx_min && x1 < fx_min) || (y0 < fy_min && y1 < fy_min) ||
		(x0 >= fx_max && x1 >= fx_max) || (y0 >= fy_max && y1 >= fy_max))
		return;
	// The zero-length check also guarantees that WalkLine never divides by zero.
	if (x0 == x1 && y0 == y1)
		return;

	const uint32_t color = state.color;
	const auto blend = [&](int64_t x, int64_t y)
	{
		uint32_t& pixel = frame.Pixel(int(x), int(y));
		pixel = FrameWriter::Blend(pixel, color);
	};

	// Lines at 45 degrees or steeper walk along y, with the coordinates swapped back for each
	// plotted pixel.
	if (std::llabs(int64_t(y1) - y0) < std::llabs(int64_t(x1) - x0))
		WalkLine(Clip{x_min, x_max, y_min, y_max}, state.thickness, x0, y0, x1, y1, blend);
	else
		WalkLine(Clip{y_min, y_max, x_min, x_max}, state.thickness, y0, x0, y1, x1,
			[&](int64_t y, int64_t x) { blend(x, y); });
}

} // namespace Varkhold
