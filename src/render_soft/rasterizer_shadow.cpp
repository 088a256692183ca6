/*
 * Darkens a triangle's pixels for shadows. DrawShadowTriangle interpolates only inverse depth, and
 * ShadowSpans halves each pixel whose stored depth is below the triangle's value, writing neither
 * depth nor occlusion.
 */
#include "render_soft/rasterizer_edges.h"

namespace Varkhold
{

// Halves the colour of every covered pixel behind which the shadow lies.
class Rasterizer::ShadowSpans
{
public:
	explicit ShadowSpans(Rasterizer& r) : r_(r) {}

	void operator()(uint32_t row, int32_t x0, int32_t x1, const int64_t (&values)[1], const int32_t (&steps)[1])
	{
		uint32_t* const pixels = r_.pixels_ + size_t(row) * r_.row_pitch_;
		const uint16_t* const depth = r_.depth_buffer_ + size_t(row) * r_.depth_row_width_;
		uint32_t w = uint32_t(values[0]);
		// The shift moves each byte's low bit into its neighbour and the mask clears it. For
		// example, 0x00FF8040 becomes 0x007F4020.
		for (int32_t x = x0; x < x1; ++x, w += uint32_t(steps[0]))
			if (depth[x] < uint16_t(w >> 15))
				pixels[x] = (pixels[x] >> 1) & 0x7F7F7F7Fu;
	}

private:
	Rasterizer& r_;
};

void Rasterizer::DrawShadowTriangle(const RasterizerVertex* vertices)
{
	SetupVertex<1> v[3];
	for (int i = 0; i < 3; ++i)
		v[i] = {vertices[i].x, vertices[i].y, {Fixed16::InverseDepth(vertices[i].z)}};
	ShadowSpans spans(*this);
	WalkTriangle(v, spans);
}

} // namespace Varkhold
