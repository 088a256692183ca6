#pragma once

#include "resources/map_data.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Varkhold
{

// The vertex of both wall buffers.
struct WallVertex
{
	uint16_t pos[3]; // cells * 256
	int16_t tex_coord[2]; // texture repeats * 256; v 0 at the bottom edge
	uint8_t tex_id; // layer of the walls texture array
	int8_t normal[2]; // unit vector * 126.5
	uint8_t lightmap_coord[2]; // texel column and row of the walls lightmap
	uint8_t unused;
};
static_assert(sizeof(WallVertex) == 16);

struct FloorVertex
{
	uint8_t pos[2]; // cell corner
	uint8_t tex_id;
	uint8_t unused;
};
static_assert(sizeof(FloorVertex) == 4);

struct FloorRange
{
	uint32_t first_vertex = 0;
	uint32_t vertex_count = 0;
};

// Wall ends in the buffers' fixed point; anything outside 0 to 255 cells is clamped.
uint16_t WallCoord(float cells);

// The four corners of a wall: bottom first end, bottom second end, top first end, top second end.
void MakeWallVertices(const uint16_t ends[4], uint16_t bottom_z, int16_t u0, int16_t u1, uint8_t layer,
	const uint8_t lightmap_coord[2], WallVertex out[4]);

// The texture coordinates of a wall's ends: its span of repeats at the first end, 0 at the second.
void GetWallTextureCoords(const MapData::Wall& wall, int16_t& out_u0, int16_t& out_u1);

// Six indices of wall k: N, N+1, N+3, N, N+3, N+2 with N = 4k.
void AppendWallIndices(uint32_t k, std::vector<uint16_t>& out);

using WallLightmapCoordFunction = std::function<void(uint32_t wall_index, uint8_t out[2])>;

// Walls whose texture description has a path; walls past the 16-bit index range are left out.
void BuildStaticWallsGeometry(const MapData& map, const WallLightmapCoordFunction& lightmap_coord,
	std::vector<WallVertex>& out_vertices, std::vector<uint16_t>& out_indices);

// Floors (pass 0) then ceilings (pass 1); numbers 62 and 63 leave the cell out.
void BuildFloorsGeometry(const MapData& map, std::vector<FloorVertex>& out_vertices, FloorRange out_ranges[2]);

extern const float c_sky_vertices[8][3];
extern const uint16_t c_sky_indices[30];

} // namespace Varkhold
