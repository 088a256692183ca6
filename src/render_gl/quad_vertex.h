#pragma once

#include "ogl/polygon_buffer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Varkhold
{

// The vertex of the 2D drawers: position in viewport pixels from the lower-left
// corner, texel coordinates with v counted from the texture's first uploaded row.
struct QuadVertex
{
	int16_t x, y;
	int16_t u, v;
};
static_assert(sizeof(QuadVertex) == 8);

constexpr unsigned c_quad_pos_attrib = 0;
constexpr unsigned c_quad_tex_coord_attrib = 1;

// Coordinates beyond the 16-bit range (huge pictures or scales) are held at its edge.
inline int16_t ToQuadCoord(int64_t value)
{
	return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// Corners lower left, lower right, upper right, upper left; (u0, v_bottom) at the
// lower left and (u1, v_top) at the upper right.
inline void AddQuad(
	std::vector<QuadVertex>& out, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t u0, int64_t v_bottom, int64_t u1, int64_t v_top)
{
	out.push_back({ToQuadCoord(x0), ToQuadCoord(y0), ToQuadCoord(u0), ToQuadCoord(v_bottom)});
	out.push_back({ToQuadCoord(x1), ToQuadCoord(y0), ToQuadCoord(u1), ToQuadCoord(v_bottom)});
	out.push_back({ToQuadCoord(x1), ToQuadCoord(y1), ToQuadCoord(u1), ToQuadCoord(v_top)});
	out.push_back({ToQuadCoord(x0), ToQuadCoord(y1), ToQuadCoord(u0), ToQuadCoord(v_top)});
}

// Quad k: 4k, 4k+1, 4k+2, 4k, 4k+2, 4k+3.
inline std::vector<uint16_t> MakeQuadIndices(unsigned quad_count)
{
	std::vector<uint16_t> indices;
	indices.reserve(size_t(quad_count) * 6);
	for (unsigned k = 0; k < quad_count; ++k)
	{
		const uint16_t n = uint16_t(4 * k);
		for (const uint16_t offset : {0, 1, 2, 0, 2, 3})
			indices.push_back(uint16_t(n + offset));
	}
	return indices;
}

// Vertex storage for quad_count quads (zeros), their indices and the two attributes.
inline void SetUpQuadBuffer(PolygonBuffer& buffer, unsigned quad_count)
{
	const std::vector<QuadVertex> vertices(size_t(quad_count) * 4, QuadVertex{0, 0, 0, 0});
	buffer.VertexData(vertices.data(), unsigned(vertices.size() * sizeof(QuadVertex)), sizeof(QuadVertex));
	const std::vector<uint16_t> indices = MakeQuadIndices(quad_count);
	buffer.IndexData(indices.data(), unsigned(indices.size() * sizeof(uint16_t)), GL_UNSIGNED_SHORT, GL_TRIANGLES);
	buffer.VertexAttribPointer(c_quad_pos_attrib, 2, GL_SHORT, false, 0);
	buffer.VertexAttribPointer(c_quad_tex_coord_attrib, 2, GL_SHORT, false, 4);
}

} // namespace Varkhold
