#pragma once

// Edge walking shared by every triangle and polygon drawer of the rasterizer:
// rows are sampled at pixel centres, an edge pair covers the rows whose centre
// lies below both top points and at or above both bottom points, and a span
// the pixels whose centre lies right of the left edge and at or left of the
// right one. Edge values are computed from the edge's top point at every row,
// in 64 bits, which equals stepping row by row and cannot overflow.

#include "render_soft/fixed16.h"
#include "render_soft/rasterizer.h"

namespace Varkhold
{

// N interpolants: the inverse depth first, then the texture coordinates.
template <int N>
struct Rasterizer::SetupVertex
{
	int64_t x = 0;
	int64_t y = 0;
	int64_t value[N]{};
};

template <int N>
struct Rasterizer::LeftEdge
{
	int64_t x = 0, y = 0; // top point
	int64_t bottom_y = 0;
	int64_t dx_dy = 0;
	int64_t value[N]{}; // at the top point
	int64_t value_dy[N]{};

	static LeftEdge Make(const SetupVertex<N>& top, const SetupVertex<N>& bottom)
	{
		LeftEdge edge;
		const int64_t dy = bottom.y - top.y;
		edge.x = top.x;
		edge.y = top.y;
		edge.bottom_y = bottom.y;
		edge.dx_dy = Fixed16::Div(bottom.x - top.x, dy);
		for (int k = 0; k < N; ++k)
		{
			edge.value[k] = top.value[k];
			edge.value_dy[k] = Fixed16::Div(bottom.value[k] - top.value[k], dy);
		}
		return edge;
	}

	int64_t XAt(int64_t sample_y) const { return x + ((dx_dy * (sample_y - y)) >> 16); }
	int64_t ValueAt(int k, int64_t sample_y) const { return value[k] + ((value_dy[k] * (sample_y - y)) >> 16); }
};

struct Rasterizer::RightEdge
{
	int64_t x = 0, y = 0;
	int64_t bottom_y = 0;
	int64_t dx_dy = 0;

	template <int N>
	static RightEdge Make(const SetupVertex<N>& top, const SetupVertex<N>& bottom)
	{
		return {top.x, top.y, bottom.y, Fixed16::Div(bottom.x - top.x, bottom.y - top.y)};
	}

	int64_t XAt(int64_t sample_y) const { return x + ((dx_dy * (sample_y - y)) >> 16); }
};

// span(row, x_begin, x_end, values at the centre of pixel x_begin, per-pixel steps)
template <int N, typename SpanFunction>
void Rasterizer::WalkEdgePair(
	const LeftEdge<N>& left, const RightEdge& right, const int32_t (&pixel_steps)[N], SpanFunction& span)
{
	const int64_t top = std::max(left.y, right.y);
	const int64_t bottom = std::min(left.bottom_y, right.bottom_y);
	const int64_t row_begin = std::max<int64_t>(0, Fixed16::SampleIndex(top));
	const int64_t row_end = std::min<int64_t>(height_, Fixed16::SampleIndex(bottom));
	for (int64_t row = row_begin; row < row_end; ++row)
	{
		const int64_t sample_y = (row << 16) + Fixed16::c_half;
		const int64_t left_x = left.XAt(sample_y);
		const int64_t x_begin = std::clamp<int64_t>(Fixed16::SampleIndex(left_x), 0, width_);
		const int64_t x_end = std::clamp<int64_t>(Fixed16::SampleIndex(right.XAt(sample_y)), 0, width_);
		if (x_begin >= x_end)
			continue;
		// At most 2^31 + 2^16 in magnitude, since the edge's x stays within its end points.
		const int64_t offset = (x_begin << 16) - left_x + Fixed16::c_half;
		int64_t values[N];
		for (int k = 0; k < N; ++k)
			values[k] = left.ValueAt(k, sample_y) + ((int64_t(pixel_steps[k]) * offset) >> 16);
		span(uint32_t(row), int32_t(x_begin), int32_t(x_end), values, pixel_steps);
	}
}

template <int N, typename SpanFunction>
void Rasterizer::WalkTriangle(const SetupVertex<N>* v, SpanFunction& span)
{
	const int64_t y0 = v[0].y, y1 = v[1].y, y2 = v[2].y;
	int bottom_index;
	if (y0 >= y1 && y0 >= y2)
		bottom_index = 0;
	else
		bottom_index = y1 >= y2 ? 1 : 2;
	int top_index;
	if (y0 < y1 && y1 < y2)
		top_index = 0;
	else if (y0 < y1 && y1 >= y2)
		top_index = y0 >= y2 ? 2 : 0;
	else if (y0 >= y1 && y0 >= y2)
		top_index = y1 >= y2 ? 2 : 1;
	else
		top_index = 1;
	const SetupVertex<N>& top = v[top_index];
	const SetupVertex<N>& middle = v[3 - top_index - bottom_index];
	const SetupVertex<N>& bottom = v[bottom_index];
	if (top.y == bottom.y)
		return;

	// Long edge at the middle vertex's height, in 64 bits (slivers overflow 32).
	const int64_t t = Fixed16::Div(middle.y - top.y, bottom.y - top.y);
	const auto long_edge_at_middle = [&](int64_t top_value, int64_t bottom_value)
	{ return ((top_value * (Fixed16::c_one - t)) >> 16) + ((bottom_value * t) >> 16); };
	const int64_t long_x = long_edge_at_middle(top.x, bottom.x);
	if (long_x == middle.x)
		return;

	int32_t pixel_steps[N];
	for (int k = 0; k < N; ++k)
		pixel_steps[k] =
			Fixed16::DivClamped(middle.value[k] - long_edge_at_middle(top.value[k], bottom.value[k]), middle.x - long_x);

	if (long_x < middle.x)
	{
		const LeftEdge<N> left = LeftEdge<N>::Make(top, bottom);
		if (middle.y > top.y)
			WalkEdgePair(left, RightEdge::Make(top, middle), pixel_steps, span);
		if (bottom.y > middle.y)
			WalkEdgePair(left, RightEdge::Make(middle, bottom), pixel_steps, span);
	}
	else
	{
		const RightEdge right = RightEdge::Make(top, bottom);
		if (middle.y > top.y)
			WalkEdgePair(LeftEdge<N>::Make(top, middle), right, pixel_steps, span);
		if (bottom.y > middle.y)
			WalkEdgePair(LeftEdge<N>::Make(middle, bottom), right, pixel_steps, span);
	}
}

// Convex polygon: two chains run down from the top vertex; each pair of their
// current edges is one edge pair with its own per-pixel steps taken at its
// middle row.
template <int N, typename SpanFunction>
void Rasterizer::WalkPolygon(const SetupVertex<N>* v, uint32_t count, bool winding, SpanFunction& span)
{
	if (count < 3 || count > c_max_polygon_vertices)
		return;
	uint32_t top = 0, bottom = 0;
	for (uint32_t i = 1; i < count; ++i)
	{
		if (v[i].y < v[top].y)
			top = i;
		if (v[i].y > v[bottom].y)
			bottom = i;
	}
	if (top == bottom)
		return;

	const uint32_t previous = count - 1, next = 1;
	const uint32_t left_step = winding ? previous : next;
	const uint32_t right_step = winding ? next : previous;
	uint32_t left = top, right = top;
	// One chain advances on every pass, also past horizontal edges, so n - 1
	// passes walk both chains down to the bottom vertex.
	for (uint32_t pass = 0; pass + 1 < count; ++pass)
	{
		const uint32_t left_next = (left + left_step) % count;
		const uint32_t right_next = (right + right_step) % count;
		const SetupVertex<N>& l0 = v[left];
		const SetupVertex<N>& l1 = v[left_next];
		const SetupVertex<N>& r0 = v[right];
		const SetupVertex<N>& r1 = v[right_next];
		// Edges that share no height (only out of non-convex input) have no rows.
		if (l1.y > l0.y && r1.y > r0.y && std::min(l1.y, r1.y) > std::max(l0.y, r0.y))
		{
			const LeftEdge<N> left_edge = LeftEdge<N>::Make(l0, l1);
			const LeftEdge<N> right_values = LeftEdge<N>::Make(r0, r1);
			const int64_t middle_y = (std::min(l1.y, r1.y) + std::max(l0.y, r0.y)) / 2;
			const int64_t left_x = left_edge.XAt(middle_y);
			const int64_t span_width = right_values.XAt(middle_y) - left_x;
			if (span_width > 0)
			{
				int32_t pixel_steps[N];
				for (int k = 0; k < N; ++k)
					pixel_steps[k] = Fixed16::DivClamped(
						right_values.ValueAt(k, middle_y) - left_edge.ValueAt(k, middle_y), span_width);
				WalkEdgePair(left_edge, RightEdge::Make(r0, r1), pixel_steps, span);
			}
		}
		if (l1.y < r1.y)
			left = left_next;
		else
			right = right_next;
	}
}

namespace RasterizerDetail
{

// Trims a span at both ends by whole bytes of fully covered occlusion bits;
// false when nothing is left.
inline bool TrimCoveredSpan(const uint8_t* occlusion, int32_t& x0, int32_t& x1)
{
	if (occlusion[x0 >> 3] == 0xFF)
	{
		x0 = (x0 + 7) & ~7;
		while (x0 < x1 && occlusion[x0 >> 3] == 0xFF)
			x0 += 8;
	}
	if (x0 >= x1)
		return false;
	if (occlusion[(x1 - 1) >> 3] == 0xFF)
	{
		x1 &= ~7;
		while (x1 > x0 && occlusion[(x1 - 1) >> 3] == 0xFF)
			x1 -= 8;
	}
	return x0 < x1;
}

} // namespace RasterizerDetail

} // namespace Varkhold
