// The level's vertex data as the map drawer's buffers hold it.

#include "render_gl/map_drawer_gl_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Varkhold
{
namespace
{

TEST(MapDrawerGLGeometryTest, FloorCellsSkipOnlyNumbers62And63)
{
	auto map = std::make_unique<MapData>();
	// Every floor cell gets 62 and every ceiling cell 63, so only the three cells set below make
	// geometry: two floor cells (12 vertices) and one ceiling cell (6).
	std::memset(map->floor_textures, 62, sizeof(map->floor_textures));
	std::memset(map->ceiling_textures, 63, sizeof(map->ceiling_textures));
	map->floor_textures[3 + 64 * 5] = 7;
	map->floor_textures[63 + 64 * 63] = 200; // beyond the textures: the lookup clamps the layer
	map->ceiling_textures[1 + 64 * 2] = 64;
	std::vector<FloorVertex> vertices;
	FloorRange ranges[2];
	BuildFloorsGeometry(*map, vertices, ranges);
	ASSERT_EQ(vertices.size(), 18u);
	EXPECT_EQ(ranges[0].first_vertex, 0u);
	EXPECT_EQ(ranges[0].vertex_count, 12u);
	EXPECT_EQ(ranges[1].first_vertex, 12u);
	EXPECT_EQ(ranges[1].vertex_count, 6u);
	// Each cell is two triangles in cell units; cell (3, 5) gives (3,5), (4,5), (4,6), then (3,6),
	// (3,5), (4,6).
	const uint8_t expected[6][2] = {{3, 5}, {4, 5}, {4, 6}, {3, 6}, {3, 5}, {4, 6}};
	for (uint32_t i = 0; i < 6; ++i)
	{
		EXPECT_EQ(vertices[i].pos[0], expected[i][0]);
		EXPECT_EQ(vertices[i].pos[1], expected[i][1]);
		EXPECT_EQ(vertices[i].tex_id, 7);
	}
	EXPECT_EQ(vertices[6].tex_id, 200);
	// Cell (63, 63) reaches 64, one past the last cell index.
	EXPECT_EQ(vertices[8].pos[0], 64); // the far corner of the last cell
	EXPECT_EQ(vertices[12].tex_id, 64);
}

TEST(MapDrawerGLGeometryTest, StaticWallsWithTexturesOnly)
{
	auto map = std::make_unique<MapData>();
	std::strcpy(map->walls_textures[5].file_path, "W.CEL");
	MapData::Wall wall{};
	wall.x0 = 1.0f, wall.y0 = 2.0f, wall.x1 = 3.0f, wall.y1 = 2.0f;
	wall.texture_span = 0.5f;
	wall.texture_id = 5;
	MapData::Wall untextured = wall;
	untextured.texture_id = 6;
	map->static_walls = {untextured, wall, wall};
	std::vector<WallVertex> vertices;
	std::vector<uint16_t> indices;
	std::vector<uint32_t> asked;
	// The slot callback is asked only for textured walls, using their index among all static
	// walls, so the untextured wall 0 gets neither vertices nor a slot.
	BuildStaticWallsGeometry(*map,
		[&asked](uint32_t index, uint8_t out[2])
		{
			asked.push_back(index);
			out[0] = uint8_t(10 + index), out[1] = 4;
		},
		vertices, indices);
	ASSERT_EQ(vertices.size(), 8u);
	EXPECT_EQ(asked, (std::vector<uint32_t>{1, 2})); // indices among all static walls
	// Four vertices and six indices per wall make triangles 0-1-3 and 0-3-2, offset by 4 for the
	// second wall.
	EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}));

	const WallVertex* v = vertices.data();
	// Corners: bottom first end, bottom second end, top first end, top second end.
	EXPECT_EQ(v[0].pos[0], 256);
	EXPECT_EQ(v[0].pos[1], 512);
	EXPECT_EQ(v[0].pos[2], 0);
	EXPECT_EQ(v[1].pos[0], 768);
	EXPECT_EQ(v[3].pos[2], 512);
	// Positions are in 256ths, so x0 1 and x1 3 give 256 and 768; u runs from 128 at the first end
	// down to 0 at the second.
	EXPECT_EQ(v[0].tex_coord[0], 128); // half a texture length along the wall
	EXPECT_EQ(v[1].tex_coord[0], 0);
	EXPECT_EQ(v[0].tex_coord[1], 0);
	EXPECT_EQ(v[2].tex_coord[1], 256);
	EXPECT_EQ(v[0].tex_id, 5);
	// Normal (y0 - y1, x1 - x0) normalised: (0, 1).
	EXPECT_EQ(v[0].normal[0], 0);
	EXPECT_EQ(v[0].normal[1], 126);
	// The callback's slot (10 + 1, 4) goes to the first end, and the second end's x is one more,
	// 12.
	EXPECT_EQ(v[0].lightmap_coord[0], 11);
	EXPECT_EQ(v[1].lightmap_coord[0], 12);
	EXPECT_EQ(v[3].lightmap_coord[1], 4);
}

TEST(MapDrawerGLGeometryTest, DynamicWallRaisedAndOddCoordinates)
{
	// WallCoord converts to 256ths clamped to 0..65535: -3 gives 0, 300 gives 65535, NaN gives 0
	// and 2.5 gives 640.
	const uint16_t ends[4] = {WallCoord(-3.0f), WallCoord(300.0f), WallCoord(std::nanf("")), WallCoord(2.5f)};
	EXPECT_EQ(ends[0], 0);
	EXPECT_EQ(ends[1], 65535);
	EXPECT_EQ(ends[2], 0);
	EXPECT_EQ(ends[3], 640);
	const uint8_t coord[2] = {63, 1};
	WallVertex v[4];
	// Bottom corners sit at z 256 and top ones at 768; the second end's lightmap x is 63 + 1 = 64.
	MakeWallVertices(ends, 256, 256, 0, 9, coord, v);
	EXPECT_EQ(v[0].pos[2], 256);
	EXPECT_EQ(v[2].pos[2], 768);
	EXPECT_EQ(v[1].lightmap_coord[0], 64);

	MapData::Wall odd{};
	odd.texture_span = std::nanf("");
	int16_t u0 = 0, u1 = 0;
	// A NaN span gives u0 256 and u1 0.
	GetWallTextureCoords(odd, u0, u1);
	EXPECT_EQ(u0, 256);
	EXPECT_EQ(u1, 0);
}

} // namespace
} // namespace Varkhold
