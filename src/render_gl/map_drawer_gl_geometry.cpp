// The level's floor, ceiling and wall vertices as the buffers hold them.

#include "render_gl/map_drawer_gl_geometry.h"

#include "render_gl/map_lighting_gl.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// Walls are measured in the 256-per-cell fixed point of WallVertex::pos, so adding 512 puts each
// top vertex two cells above its bottom_z.
constexpr uint32_t c_wall_height = 512; // two cells
// Each wall takes four vertices, so 16384 walls use the 65536 values a 16-bit index can reach. The
// last wall's vertices are 65532 to 65535.
constexpr uint32_t c_max_indexed_walls = 65536 / 4;

} // namespace

// Bit 0 of a corner's number selects x = -64, bit 1 selects y = -64 and bit 2 selects the lower
// plane at z = -32.
const float c_sky_vertices[8][3] = {
	{64.0f, 64.0f, 64.0f}, {-64.0f, 64.0f, 64.0f}, {64.0f, -64.0f, 64.0f}, {-64.0f, -64.0f, 64.0f},
	{64.0f, 64.0f, -32.0f}, {-64.0f, 64.0f, -32.0f}, {64.0f, -64.0f, -32.0f}, {-64.0f, -64.0f, -32.0f}};

// Ten triangles, two for each of five faces: the top at z = 64 and the four sides. Corners 4 to 7
// form no face of their own, so the bottom stays open.
const uint16_t c_sky_indices[30] = {
	0, 1, 5, 0, 5, 4, 0, 4, 6, 0, 6, 2, 0, 3, 1, 0, 2, 3, 2, 7, 3, 2, 6, 7, 1, 3, 7, 1, 7, 5};

uint16_t WallCoord(float cells)
{
	// The negated comparison also sends NaN to 0, along with negative values and zero.
	if (!(cells > 0.0f))
		return 0;
	// For example, 3.5 cells gives 896, and 300 cells gives 76800, which is clamped to 65535.
	return uint16_t(std::min(cells * 256.0f, 65535.0f));
}

void MakeWallVertices(const uint16_t ends[4], uint16_t bottom_z, int16_t u0, int16_t u1, uint8_t layer,
	const uint8_t lightmap_coord[2], WallVertex out[4])
{
	int8_t normal[2];
	// One normal is computed from both ends and shared by all four corners, so the wall is lit as
	// a flat surface.
	MakeWallNormal(ends[0], ends[1], ends[2], ends[3], normal);
	for (uint32_t k = 0; k < 4; ++k)
	{
		WallVertex& v = out[k];
		// Resetting the vertex first leaves the unused byte at zero.
		v = WallVertex{};
		// Bit 0 of k picks the end and k >= 2 picks the top, which gives the corner order the
		// index pattern in AppendWallIndices depends on.
		const bool second_end = (k & 1) != 0;
		const bool top = k >= 2;
		v.pos[0] = ends[second_end ? 2 : 0];
		v.pos[1] = ends[second_end ? 3 : 1];
		v.pos[2] = uint16_t(bottom_z + (top ? c_wall_height : 0));
		v.tex_coord[0] = second_end ? u1 : u0;
		// v goes from 0 to 256, so exactly one texture height covers the wall's full height.
		v.tex_coord[1] = top ? 256 : 0;
		v.tex_id = layer;
		v.normal[0] = normal[0];
		v.normal[1] = normal[1];
		// The second end samples the next lightmap column. For example, column 10 at the first end
		// gives 10 and 11.
		v.lightmap_coord[0] = uint8_t(lightmap_coord[0] + (second_end ? 1 : 0));
		v.lightmap_coord[1] = lightmap_coord[1];
	}
}

void GetWallTextureCoords(const MapData::Wall& wall, int16_t& out_u0, int16_t& out_u1)
{
	// The span is 0.5 or 1 texture length as loaded; anything else is drawn as one.
	const float span = std::isfinite(wall.texture_span) && wall.texture_span > 0.0f && wall.texture_span <= 1.0f
		? wall.texture_span
		: 1.0f;
	// A span of 0.5 gives u0 = 128 and u1 = 0, so half a texture length stretches from the first
	// end to the second.
	out_u0 = int16_t(span * 256.0f);
	out_u1 = 0;
}

void AppendWallIndices(uint32_t k, std::vector<uint16_t>& out)
{
	const uint16_t n = uint16_t(4 * k);
	// This makes triangles (bottom first, bottom second, top second) and (bottom first, top
	// second, top first). For k = 2 the indices are 8, 9, 11, 8, 11, 10.
	for (const uint16_t i : {0, 1, 3, 0, 3, 2})
		out.push_back(uint16_t(n + i));
}

void BuildStaticWallsGeometry(const MapData& map, const WallLightmapCoordFunction& lightmap_coord,
	std::vector<WallVertex>& out_vertices, std::vector<uint16_t>& out_indices)
{
	out_vertices.clear();
	out_indices.clear();
	for (uint32_t i = 0; i < map.static_walls.size(); ++i)
	{
		const MapData::Wall& wall = map.static_walls[i];
		// Walls whose texture number is out of range or whose texture has an empty path produce no
		// vertices.
		if (wall.texture_id >= MapData::c_max_walls_textures || map.walls_textures[wall.texture_id].file_path[0] == '\0')
			continue;
		// k counts the walls already stored, not i, so skipped walls leave no gap in the buffer.
		const uint32_t k = uint32_t(out_vertices.size() / 4);
		// Walls past the 16-bit index limit are dropped instead of wrapping onto earlier vertices.
		if (k >= c_max_indexed_walls)
			break;
		const uint16_t ends[4] = {WallCoord(wall.x0), WallCoord(wall.y0), WallCoord(wall.x1), WallCoord(wall.y1)};
		int16_t u0, u1;
		GetWallTextureCoords(wall, u0, u1);
		// Zeroed so the wall still gets defined coordinates if the callback writes nothing.
		uint8_t coord[2]{};
		// The callback receives the wall's position in map.static_walls, not its slot in the
		// buffer.
		lightmap_coord(i, coord);
		WallVertex v[4];
		MakeWallVertices(ends, 0, u0, u1, wall.texture_id, coord, v);
		out_vertices.insert(out_vertices.end(), std::begin(v), std::end(v));
		AppendWallIndices(k, out_indices);
	}
}

void BuildFloorsGeometry(const MapData& map, std::vector<FloorVertex>& out_vertices, FloorRange out_ranges[2])
{
	out_vertices.clear();
	const uint8_t* const layers[2] = {map.floor_textures, map.ceiling_textures};
	for (uint32_t pass = 0; pass < 2; ++pass)
	{
		// Each pass records where its triangles start, so floors and ceilings can be drawn
		// separately from one buffer.
		out_ranges[pass].first_vertex = uint32_t(out_vertices.size());
		for (uint32_t x = 0; x < MapData::c_size; ++x)
			for (uint32_t y = 0; y < MapData::c_size; ++y)
			{
				// Each layer is stored row-major: y selects the row and x the column.
				const uint8_t t = layers[pass][y * MapData::c_size + x];
				if (t == 62 || t == 63)
					continue;
				const uint8_t x0 = uint8_t(x), y0 = uint8_t(y), x1 = uint8_t(x + 1), y1 = uint8_t(y + 1);
				// As GL_TRIANGLES, the six corners form (x0,y0)(x1,y0)(x1,y1) and
				// (x0,y1)(x0,y0)(x1,y1), two triangles that cover the cell.
				for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1},
						 std::pair{x0, y0}, std::pair{x1, y1}})
					out_vertices.push_back(FloorVertex{{cx, cy}, t, 0});
			}
		// For example, 10 drawn cells in a pass give a count of 60.
		out_ranges[pass].vertex_count = uint32_t(out_vertices.size()) - out_ranges[pass].first_vertex;
	}
}

} // namespace Varkhold
