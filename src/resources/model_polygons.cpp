/*
 * Shared by the 3O and CAR loaders. It turns 32-byte polygon records into corners and triangle
 * index lists, reads int16 vertex frames, and computes per-frame bounding boxes and a z range.
 * ReadPolygons and ReadFrames append to what the submodel already holds and fail on short input.
 * The two compute functions read frames laid out one after another, with vertices_count vertices
 * each. Corner texture coordinates and group masks follow the rules of the format passed in.
 */
#include "resources/model_polygons.h"

#include <algorithm>
#include <limits>

namespace Varkhold
{

namespace
{

constexpr uint8_t c_flag_two_sided = 1u << 0;
constexpr uint8_t c_flag_alpha_test = 1u << 1;
// Either of bits 2 or 3 sends the polygon to the transparent list.
constexpr uint8_t c_flags_transparent = (1u << 2) | (1u << 3);
constexpr uint8_t c_monster_default_groups_mask = 64;

struct PolygonRecord
{
	uint16_t vertex_ids[4];
	uint16_t tex_coords[4][2];
	uint8_t groups;
	uint8_t flags;
	uint16_t v_offset;
};

PolygonRecord ReadRecord(BinaryReader& reader)
{
	PolygonRecord record{};
	for (uint16_t& id : record.vertex_ids)
		id = reader.U16();
	for (auto& tex_coord : record.tex_coords)
	{
		tex_coord[0] = reader.U16();
		tex_coord[1] = reader.U16();
	}
	// Four bytes between the texture coordinates and the group byte are not used.
	reader.Skip(4);
	record.groups = reader.U8();
	record.flags = reader.U8();
	record.v_offset = reader.U16();
	return record;
}

ModelVertex MakeCorner(const PolygonRecord& record, int corner, const PolygonsParams& params)
{
	ModelVertex vertex{};
	const int u = record.tex_coords[corner][0];
	const int v = record.tex_coords[corner][1];
	if (params.format == PolygonsFormat::Model3O)
	{
		// 3O texture coordinates are in texels. u 32 gives 0.5. v 10 with v_offset 0, v_add 0 and
		// height 64 gives 0.15625.
		vertex.tex_coord[0] = float(u) / 64.0f;
		vertex.tex_coord[1] = float(v + int(record.v_offset) + int(params.v_add)) / float(params.texture_height);
		vertex.groups_mask = 255;
	}
	else
	{
		// Monster texture coordinates are in 1/256 texel. u 8192 gives 8192 / 16384 = 0.5, and
		// v_offset counts four times as much as v.
		vertex.tex_coord[0] = float(u) / float(64 * 256);
		vertex.tex_coord[1] = float(v + 4 * int(record.v_offset)) / float(params.texture_height * 256);
		// Group byte 0 falls back to mask 64.
		vertex.groups_mask = record.groups != 0 ? record.groups : c_monster_default_groups_mask;
	}
	vertex.vertex_id = record.vertex_ids[corner];
	vertex.alpha_test_mask = (record.flags & c_flag_alpha_test) != 0 ? 255 : 0;
	return vertex;
}

void AddTriangles(uint16_t k, bool quad, bool two_sided, std::vector<uint16_t>& indices)
{
	// The front face uses k+2, k+1, k. A two-sided polygon adds the same triangles in reverse
	// order, so both faces are drawn.
	indices.insert(indices.end(), {uint16_t(k + 2), uint16_t(k + 1), k});
	if (quad)
		indices.insert(indices.end(), {k, uint16_t(k + 3), uint16_t(k + 2)});
	if (!two_sided)
		return;
	indices.insert(indices.end(), {k, uint16_t(k + 1), uint16_t(k + 2)});
	if (quad)
		indices.insert(indices.end(), {uint16_t(k + 2), uint16_t(k + 3), k});
}

} // namespace

bool ReadPolygons(BinaryReader& reader, uint32_t polygons_count, const PolygonsParams& params, Submodel& out)
{
	out.vertices.reserve(out.vertices.size() + polygons_count * 4);
	for (uint32_t p = 0; p < polygons_count; ++p)
	{
		const PolygonRecord record = ReadRecord(reader);
		if (!reader.Ok())
			return false;
		// A fourth vertex id at or past the vertex count marks a triangle. Only the corners
		// actually used are range-checked.
		const bool quad = record.vertex_ids[3] < params.vertices_count;
		const int corners = quad ? 4 : 3;
		for (int c = 0; c < corners; ++c)
			if (record.vertex_ids[c] >= params.vertices_count)
				return false;

		// k is the index of this polygon's first corner, so the triangle indices point at the
		// corners just added.
		const uint16_t k = uint16_t(out.vertices.size());
		for (int c = 0; c < corners; ++c)
			out.vertices.push_back(MakeCorner(record, c, params));
		const bool transparent = (record.flags & c_flags_transparent) != 0;
		AddTriangles(k, quad, (record.flags & c_flag_two_sided) != 0, transparent ? out.transparent_triangles_indices : out.regular_triangles_indices);
	}
	return true;
}

bool ReadFrames(BinaryReader& reader, uint32_t frames_count, uint32_t vertices_count, Submodel& out)
{
	const size_t count = size_t(frames_count) * vertices_count;
	// The size is checked first, so a short input appends nothing and fails.
	if (!reader.CanRead(count * 6))
		return false;
	out.animations_vertices.reserve(out.animations_vertices.size() + count);
	for (size_t i = 0; i < count; ++i)
	{
		ModelAnimationVertex vertex{};
		for (int16_t& coord : vertex.pos)
			coord = reader.I16();
		out.animations_vertices.push_back(vertex);
	}
	return reader.Ok();
}

void ComputeBoundingBoxes(uint32_t vertices_count, Submodel& out)
{
	out.frames_bounding_boxes.clear();
	for (uint32_t frame = 0; frame < out.frames_count; ++frame)
	{
		FrameBoundingBox box{};
		// The box starts inverted, so the first vertex sets it. With no vertices it stays
		// inverted.
		std::fill_n(box.min, 3, std::numeric_limits<float>::max());
		std::fill_n(box.max, 3, -std::numeric_limits<float>::max());
		// Frame f's vertices begin at f * vertices_count.
		const ModelAnimationVertex* const vertices = out.animations_vertices.data() + size_t(frame) * vertices_count;
		for (uint32_t v = 0; v < vertices_count; ++v)
			for (int c = 0; c < 3; ++c)
			{
				const float coord = float(vertices[v].pos[c]) * c_model_coord_scale;
				box.min[c] = std::min(box.min[c], coord);
				box.max[c] = std::max(box.max[c], coord);
			}
		out.frames_bounding_boxes.push_back(box);
	}
}

void ComputeZRange(const ModelAnimationVertex* vertices, uint32_t vertices_count, Submodel& out)
{
	out.z_min = std::numeric_limits<float>::max();
	out.z_max = -std::numeric_limits<float>::max();
	// Only the first vertices_count vertices from the pointer are read, which is one frame.
	for (uint32_t v = 0; v < vertices_count; ++v)
	{
		const float z = float(vertices[v].pos[2]) * c_model_coord_scale;
		out.z_min = std::min(out.z_min, z);
		out.z_max = std::max(out.z_max, z);
	}
}

} // namespace Varkhold
