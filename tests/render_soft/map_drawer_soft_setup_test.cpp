// Level set-up of the software map drawer: textures, mips, records, lit surfaces, sky and skins.

#include "map_drawer_soft_test_fixture.h"

#include "common/log.h"

#include <algorithm>
#include <cstring>

namespace Varkhold::MapDrawerSoftTests
{
namespace
{

using SampleData::Image;

// Every floor and ceiling cell gets the empty texture id, so the drawer makes no floor or ceiling
// records unless a test sets a cell.
std::shared_ptr<MapData> EmptyMap()
{
	auto map = std::make_shared<MapData>();
	std::memset(map->floor_textures, MapData::c_empty_floor_texture_id, sizeof(map->floor_textures));
	std::memset(map->ceiling_textures, MapData::c_empty_floor_texture_id, sizeof(map->ceiling_textures));
	return map;
}

// Light i is 100 + 10 * i, so the eight lights run from 100 to 170;
// WallSurfaceLightsCoverEighthsOfItsWidth recomputes texels from this same rule.
MapData::Wall Wall(float x0, float y0, float x1, float y1, uint8_t texture_id, float span = 1.0f)
{
	MapData::Wall wall{};
	wall.x0 = x0, wall.y0 = y0, wall.x1 = x1, wall.y1 = y1;
	wall.texture_span = span;
	wall.texture_id = texture_id;
	for (uint8_t i = 0; i < 8; ++i)
		wall.lights[i] = uint8_t(100 + 10 * i);
	return wall;
}

class MapDrawerSoftSetupTest : public MapDrawerSoftTest
{
protected:
	void SetUp() override
	{
		MapDrawerSoftTest::SetUp();
		// Log lines go into log_ so a case can look for a message; TearDown removes the listener
		// because the lambda holds this.
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
	}
	void TearDown() override { Log::SetLogListener(nullptr); }

	// Writes the picture as WT.CEL into the add-on directory, makes it wall texture 1 on one wall
	// and replaces the caller's drawer; the returned reference belongs to that drawer, and map_
	// keeps the map alive, so it stays usable until the next call.
	const MapDrawerSoft::WallTexture& LoadOne(const Image& image, std::unique_ptr<MapDrawerSoft>& drawer)
	{
		WriteCel("WT.CEL", image);
		auto map = EmptyMap();
		std::strcpy(map->walls_textures[1].file_path, "WT.CEL");
		map->static_walls.push_back(Wall(0, 0, 1, 0, 1));
		drawer = MakeDrawer(frame_);
		drawer->SetMap(map);
		map_ = map;
		return drawer->GetWallTexture(1);
	}

	CanaryFrame frame_{64, 48};
	std::vector<std::string> log_;
	std::shared_ptr<const MapData> map_;
};

TEST_F(MapDrawerSoftSetupTest, WallTextureSizeRule)
{
	struct Case
	{
		int width, height;
		uint32_t expected_width;
		const char* log;
	};
	// The cases show 64 and 24 wide pictures taken with height 128, even from a 200-tall picture,
	// while 60 wide or 127 tall leave width and height 0 and log the size.
	for (const Case& c : {Case{64, 200, 64, nullptr}, Case{24, 128, 24, nullptr}, Case{60, 128, 0, "Invalid wall texture size: 60x128"},
			 Case{64, 127, 0, "Invalid wall texture size: 64x127"}})
	{
		log_.clear();
		std::unique_ptr<MapDrawerSoft> drawer;
		const MapDrawerSoft::WallTexture& texture = LoadOne(Image(c.width, c.height, 7), drawer);
		EXPECT_EQ(texture.width, c.expected_width) << c.width << "x" << c.height;
		EXPECT_EQ(texture.height, c.expected_width != 0 ? 128u : 0u);
		if (c.log != nullptr)
		{
			EXPECT_NE(std::find(log_.begin(), log_.end(), c.log), log_.end()) << c.log;
		}
	}
}

TEST_F(MapDrawerSoftSetupTest, RowRangeAndHoles)
{
	Image image(64, 128, 9);
	// Index 255 has alpha 0 in the test table, so the opaque rows are 10 to 107 and end_row is one
	// past the last; one clear texel inside that range sets has_holes, and an all-clear picture
	// gives the range 0 to 0.
	image.FillRect(0, 0, 64, 10, 255);
	image.FillRect(0, 108, 64, 20, 255);
	std::unique_ptr<MapDrawerSoft> drawer;
	{
		const MapDrawerSoft::WallTexture& texture = LoadOne(image, drawer);
		EXPECT_EQ(texture.first_row, 10);
		EXPECT_EQ(texture.end_row, 108);
		EXPECT_FALSE(texture.has_holes);
	}
	image.Set(5, 50, 255);
	EXPECT_TRUE(LoadOne(image, drawer).has_holes);

	const MapDrawerSoft::WallTexture& empty = LoadOne(Image(64, 128, 255), drawer);
	EXPECT_EQ(empty.first_row, 0);
	EXPECT_EQ(empty.end_row, 0);
	EXPECT_FALSE(empty.has_holes);
}

TEST_F(MapDrawerSoftSetupTest, DamagedOrMissingPictureLeavesSlotEmpty)
{
	// A six-byte file and a path naming no file: both slots end with width 0.
	std::ofstream(std::string(c_addon) + "WT.CEL", std::ios::binary).write("\0\0\x40\0\x80\0", 6);
	auto map = EmptyMap();
	std::strcpy(map->walls_textures[1].file_path, "WT.CEL");
	std::strcpy(map->walls_textures[2].file_path, "NOFILE.CEL");
	auto drawer = MakeDrawer(frame_);
	drawer->SetMap(map);
	EXPECT_EQ(drawer->GetWallTexture(1).width, 0u);
	EXPECT_EQ(drawer->GetWallTexture(2).width, 0u);
}

TEST(MapDrawerSoftMipsTest, WallMipAveragesOpaqueColoursAndAlpha)
{
	// Alpha is the high byte and red the low one. Three red and one clear give alpha 3 * 255 / 4 =
	// 191 (0xBF) while the colour averages only over opaque texels and stays full red; one of four
	// gives 63; a white texel with alpha 0 counts for nothing, so the result is 0.
	constexpr uint32_t red = 0xFF0000FFu, clear = 0x00000000u;
	const uint32_t three[4] = {red, red, red, clear};
	uint32_t out = 0;
	MapDrawerSoft::BuildWallTextureMips(three, 2, 2, &out);
	EXPECT_EQ(out, 0xBF0000FFu); // pure red, alpha 3/4 of 255
	const uint32_t one[4] = {clear, red, clear, clear};
	MapDrawerSoft::BuildWallTextureMips(one, 2, 2, &out);
	EXPECT_EQ(out >> 24, 63u);
	const uint32_t none[4] = {0x00FFFFFFu, clear, clear, clear};
	MapDrawerSoft::BuildWallTextureMips(none, 2, 2, &out);
	EXPECT_EQ(out, 0u);

	// Floor mips average every byte plainly: the low bytes 1, 5, 9 and 13 give 7, and the bytes
	// above give 8, 9 and 10.
	const uint32_t floor[4] = {0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x100F0E0Du};
	MapDrawerSoft::BuildFloorTextureMips(floor, 2, 2, &out);
	EXPECT_EQ(out, 0x0A090807u);
}

TEST_F(MapDrawerSoftSetupTest, ThinMipTexelsBecomeTransparent)
{
	Image image(64, 128, 9);
	// Mip 1 texel 0 comes from the 2 x 2 block at columns 0-1 and texel 1 from columns 2-3; mip 0
	// texel 65 is column 1 of row 1, the first block's only opaque texel.
	image.FillRect(0, 0, 2, 2, 255);
	image.Set(1, 1, 9); // one opaque texel of four: alpha 63, below the cut
	image.FillRect(2, 0, 2, 2, 255);
	image.Set(2, 0, 9), image.Set(3, 0, 9), image.Set(2, 1, 9); // three of four: alpha 191 stays
	std::unique_ptr<MapDrawerSoft> drawer;
	const MapDrawerSoft::WallTexture& texture = LoadOne(image, drawer);
	EXPECT_EQ(texture.mips[1][0] >> 24, 0u);
	EXPECT_EQ(texture.mips[1][1] >> 24, 191u);
	EXPECT_EQ(texture.mips[0][0] >> 24, 0u); // mip 0 keeps the table's values
	EXPECT_EQ(texture.mips[0][64 + 1] >> 24, 255u);
}

TEST_F(MapDrawerSoftSetupTest, WallSurfaceLightsCoverEighthsOfItsWidth)
{
	// A 64-wide texture on a wall of length 1: span 1 gives a 128-wide surface and span 0.5 a
	// 64-wide one, the texture repeating across it. At mip 0 with span 1, per_light is 16, so
	// texel 37 of row 3 takes texture column 37 and light 2, level 120.
	for (const float span : {1.0f, 0.5f})
	{
		WriteCel("WT.CEL", Image(64, 128, 9));
		auto map = EmptyMap();
		std::strcpy(map->walls_textures[1].file_path, "WT.CEL");
		map->static_walls.push_back(Wall(0, 0, 1, 0, 1, span));
		auto drawer = MakeDrawer(frame_);
		drawer->SetMap(map);
		MapDrawerSoft::WallRecord& record = drawer->GetStaticWallRecords()[0];
		const uint32_t width = span == 1.0f ? 128 : 64;
		ASSERT_EQ(record.surface_width, width);
		for (uint32_t mip = 0; mip < 4; ++mip)
		{
			const MapDrawerSoft::Surface* surface = drawer->GetWallSurface(record, mip);
			ASSERT_NE(surface, nullptr);
			ASSERT_EQ(surface->width, width >> mip);
			EXPECT_EQ(surface->height, 128u >> mip);
			const uint32_t per_light = (width >> mip) / 8;
			const uint32_t* row = surface->GetTexels() + 3 * surface->width;
			for (uint32_t j = 0; j < surface->width; ++j)
				EXPECT_EQ(row[j], MapDrawerSoft::LightTexel(drawer->GetWallTexture(1).mips[mip][3 * (64 >> mip) + (j % (64 >> mip))],
									  MapDrawerSoft::LightFromLevel(uint8_t(100 + 10 * (j / per_light)))))
					<< "mip " << mip << " texel " << j;
			EXPECT_EQ(drawer->GetWallSurface(record, mip), surface); // cached
		}
	}
	// Full light scales each colour byte by about 1.29 and keeps alpha: 0x32 (50) becomes 0x40
	// (64), 0x64 (100) becomes 0x81 (129), and 0xC8 (200) would pass 255 and saturates at 0xFF.
	EXPECT_EQ(MapDrawerSoft::LightTexel(0x80C86432u, MapDrawerSoft::LightFromLevel(255)), 0x80FF8140u);
}

TEST_F(MapDrawerSoftSetupTest, WallTextureWidthNotPowerOfTwoRepeatsByModulo)
{
	// Column x holds index x + 1, so row 0 repeats the 24 columns by j % 24; lights change every
	// 16 texels, as on a 128-wide surface.
	Image image(24, 128, 0);
	for (int x = 0; x < 24; ++x)
		image.FillRect(x, 0, 1, 128, uint8_t(x + 1));
	std::unique_ptr<MapDrawerSoft> drawer;
	LoadOne(image, drawer);
	MapDrawerSoft::WallRecord& record = drawer->GetStaticWallRecords()[0];
	const MapDrawerSoft::Surface* surface = drawer->GetWallSurface(record, 0);
	ASSERT_NE(surface, nullptr);
	for (uint32_t j = 0; j < surface->width; ++j)
		EXPECT_EQ(surface->GetTexels()[j],
			MapDrawerSoft::LightTexel((*color_table_)[j % 24 + 1], MapDrawerSoft::LightFromLevel(record.lights[j / 16])))
			<< j;
}

TEST_F(MapDrawerSoftSetupTest, FloorRecordsAndSurfacesFollowTheLightmap)
{
	// Cells (3, 2) and (4, 2) get floors 5 and 61 and cell 0 a ceiling of texture 0, giving two
	// floor records then one ceiling at index 2. The lightmap is 256 wide with 4 samples per cell,
	// so cell (3, 2) covers rows 8-11 and columns 12-15 at level 150 + 20 * row + column.
	auto map = EmptyMap();
	map->floor_textures[3 + 64 * 2] = 5;
	map->floor_textures[4 + 64 * 2] = 61;
	map->floor_textures[5 + 64 * 2] = 62; // no floor
	map->ceiling_textures[0] = 0;
	for (uint32_t i = 0; i < 64 * 64; ++i)
		map->floor_textures_data[5][i] = uint8_t(i & 127);
	for (uint32_t r = 0; r < 4; ++r)
		for (uint32_t c = 0; c < 4; ++c)
			map->lightmap[(2 * 4 + r) * 256 + 3 * 4 + c] = uint8_t(150 + 20 * r + c);
	auto drawer = MakeDrawer(frame_);
	drawer->SetMap(map);
	std::vector<MapDrawerSoft::FloorRecord>& floors = drawer->GetFloorRecords();
	ASSERT_EQ(floors.size(), 3u);
	EXPECT_EQ(drawer->GetFirstCeiling(), 2u);
	EXPECT_EQ(floors[0].x, 3);
	EXPECT_EQ(floors[0].texture_number, 5);
	EXPECT_EQ(floors[1].texture_number, 61);
	for (uint32_t mip = 0; mip < 4; ++mip)
	{
		const MapDrawerSoft::Surface* surface = drawer->GetFloorSurface(floors[0], mip);
		ASSERT_NE(surface, nullptr);
		// Each light sample covers per_sample texels; at mip 0 the checked texel (18, 36) falls in
		// sample (1, 2), level 150 + 40 + 1 = 191.
		const uint32_t size = 64 >> mip, per_sample = 16 >> mip;
		ASSERT_EQ(surface->width, size);
		const uint32_t* texture = drawer->GetFloorTexture(5) + MapDrawerSoft::c_floor_mip_offsets[mip];
		for (uint32_t y = 0; y < size; y += per_sample / 2 + 1)
			for (uint32_t x = 0; x < size; x += per_sample / 2 + 1)
				ASSERT_EQ(surface->GetTexels()[y * size + x],
					MapDrawerSoft::LightTexel(texture[y * size + x],
						MapDrawerSoft::LightFromLevel(uint8_t(150 + 20 * (y / per_sample) + x / per_sample))))
					<< mip << " " << x << " " << y;
	}
}

TEST_F(MapDrawerSoftSetupTest, SameMapRebuildsNothingAndSameSkyIsReadOnce)
{
	auto drawer = MakeDrawer(frame_);
	// Setting the map already set keeps the tree and the built surfaces, and the sky stays loaded
	// through a null map, so it is read once.
	const MapDataConstPtr one = Level(1), two = Level(2);
	ASSERT_NE(one, nullptr);
	ASSERT_NE(two, nullptr);
	drawer->SetMap(one);
	const BSPTree* const tree = drawer->GetTree();
	MapDrawerSoft::WallRecord& record = drawer->GetStaticWallRecords()[0];
	MapDrawerSoft::Surface* const surface = drawer->GetWallSurface(record, 2);
	ASSERT_NE(surface, nullptr);
	EXPECT_EQ(drawer->GetSkyLoads(), 1u);
	EXPECT_GT(drawer->GetSkyWidth(), 0u);

	drawer->SetMap(one);
	EXPECT_EQ(drawer->GetTree(), tree);
	EXPECT_EQ(record.surfaces[2], surface); // surfaces kept

	drawer->SetMap(two); // names the same sky
	EXPECT_EQ(drawer->GetSkyLoads(), 1u);
	EXPECT_GT(drawer->GetSkyWidth(), 0u);
	drawer->SetMap(nullptr);
	drawer->SetMap(one);
	EXPECT_EQ(drawer->GetSkyLoads(), 1u);
}

TEST_F(MapDrawerSoftSetupTest, PlayerSkinsRepeatEveryElevenColours)
{
	auto drawer = MakeDrawer(frame_);
	// Colours repeat every 11, so 0 and 11, and 1 and 12, share texels. Colour 1 moves indices 224
	// to 239 down by 32, to 192 to 207, and leaves all others.
	const MapDrawerSoft::SkinView own = drawer->GetPlayerSkin(0);
	ASSERT_NE(own.texels, nullptr);
	EXPECT_EQ(drawer->GetPlayerSkin(11).texels, own.texels);
	const MapDrawerSoft::SkinView one = drawer->GetPlayerSkin(1);
	const MapDrawerSoft::SkinView twelve = drawer->GetPlayerSkin(12);
	EXPECT_EQ(one.texels, twelve.texels);
	EXPECT_EQ(one.width, own.width);
	const Model& player = resources_->monsters_models[0];
	for (size_t i = 0; i < player.texture_data.size(); ++i)
	{
		const uint8_t index = player.texture_data[i];
		const uint8_t shifted = index >= 224 && index < 240 ? uint8_t(index - 32) : index;
		ASSERT_EQ(one.texels[i], (*color_table_)[shifted]) << i;
	}
}

} // namespace
} // namespace Varkhold::MapDrawerSoftTests
