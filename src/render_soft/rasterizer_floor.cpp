/*
 * Draws floor and ceiling polygons through the shared polygon walker. DrawFloorPolygon gives each
 * vertex inverse depth and u, v over depth, the same setup as the perspective textured members,
 * and WalkPolygon hands each row's span to FloorSpans. FloorSpans trims covered bytes and recovers
 * exact texture coordinates at the span's first and last pixel. It steps linearly between them and
 * writes texels, depth and occlusion bits.
 */
#include "render_soft/rasterizer_edges.h"

namespace Varkhold
{

// Floors and ceilings: occlusion-tested and trimmed like static walls, texture
// coordinates exact at the first and last pixel of the span and linear between.
class Rasterizer::FloorSpans
{
public:
	explicit FloorSpans(Rasterizer& r) : r_(r) {}

	void operator()(uint32_t row, int32_t x0, int32_t x1, const int64_t (&values)[3], const int32_t (&steps)[3])
	{
		uint8_t* const occlusion = r_.occlusion_bitmap_ + size_t(row) * r_.occlusion_row_bytes_;
		int32_t begin = x0, end = x1;
		if (!RasterizerDetail::TrimCoveredSpan(occlusion, begin, end))
			return;
		// values hold the interpolants at pixel x0, so they advance by the number of pixels
		// trimmed from the front.
		const int64_t offset = begin - x0;
		const int64_t w = values[0] + int64_t(steps[0]) * offset;
		const int64_t u = values[1] + int64_t(steps[1]) * offset;
		const int64_t v = values[2] + int64_t(steps[2]) * offset;
		const int32_t n = end - begin;
		const int64_t last = n - 1;
		const int64_t u_first = ExactCoord(w, u, r_.u_limit_);
		const int64_t v_first = ExactCoord(w, v, r_.v_limit_);
		const int64_t w_last = w + int64_t(steps[0]) * last;
		const int64_t u_last = ExactCoord(w_last, u + int64_t(steps[1]) * last, r_.u_limit_);
		const int64_t v_last = ExactCoord(w_last, v + int64_t(steps[2]) * last, r_.v_limit_);
		// A one-pixel span has no step, and the guard avoids dividing by zero. Example: five
		// pixels from u 0x10000 to 0x50000 give last 4 and du 0x10000.
		const uint32_t du = n > 1 ? uint32_t((u_last - u_first) / last) : 0;
		const uint32_t dv = n > 1 ? uint32_t((v_last - v_first) / last) : 0;

		uint32_t* const pixels = r_.pixels_ + size_t(row) * r_.row_pitch_;
		uint16_t* const depth = r_.depth_buffer_ + size_t(row) * r_.depth_row_width_;
		const uint32_t* const texels = r_.texels_;
		const uint32_t texture_width = r_.texture_width_;
		uint32_t pixel_w = uint32_t(w), pixel_u = uint32_t(u_first), pixel_v = uint32_t(v_first);
		for (int32_t x = begin; x < end; ++x, pixel_w += uint32_t(steps[0]), pixel_u += du, pixel_v += dv)
		{
			// Trimming drops only whole covered bytes at the ends, so covered pixels inside the
			// span are still skipped here. Each drawn pixel sets its bit, which covers it for
			// later passes.
			uint8_t& byte = occlusion[x >> 3];
			const uint8_t bit = uint8_t(1u << (x & 7));
			if (byte & bit)
				continue;
			byte = uint8_t(byte | bit);
			depth[x] = uint16_t(pixel_w >> 15);
			pixels[x] = texels[(pixel_u >> 16) + (pixel_v >> 16) * texture_width];
		}
	}

private:
	static int64_t ExactCoord(int64_t w, int64_t coord_over_depth, int64_t limit)
	{
		return Fixed16::MulShiftClamped(coord_over_depth, Fixed16::DepthFromInverse(w), limit);
	}

	Rasterizer& r_;
};

void Rasterizer::DrawFloorPolygon(const RasterizerVertex* vertices, uint32_t count, bool winding)
{
	// v holds at most c_max_polygon_vertices entries, so larger counts are rejected before the
	// copy.
	if (!HasTexture() || count < 3 || count > c_max_polygon_vertices)
		return;
	SetupVertex<3> v[c_max_polygon_vertices];
	for (uint32_t i = 0; i < count; ++i)
	{
		const int64_t w = Fixed16::InverseDepth(vertices[i].z);
		v[i] = {vertices[i].x, vertices[i].y, {w, (int64_t(vertices[i].u) * w) >> 27, (int64_t(vertices[i].v) * w) >> 27}};
	}
	FloorSpans spans(*this);
	WalkPolygon(v, count, winding, spans);
}

} // namespace Varkhold
