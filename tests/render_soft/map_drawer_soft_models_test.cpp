// Models, shadows, sprites, the weapon and cutscene characters of the software map drawer.

#include "map_drawer_soft_test_fixture.h"

#include "client/weapon_state.h"
#include "common/math_utils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Varkhold::MapDrawerSoftTests
{
namespace
{

using SampleData::Image;

// A vertical two-sided triangle standing on z = 0, `height` units high, facing ±y.
Model MakeTriangleModel(float height, uint8_t color_index)
{
	Model model;
	model.texture_width = 64;
	model.texture_height = 64;
	model.texture_data.assign(64 * 64, color_index);
	model.frames_count = 1;
	model.animations.push_back({0, 0, 1});
	// Vertex units are 2048 per map unit, matching the box: ±1024 is the box's ±0.5 width. A
	// height of 1.5 gives an apex of 3072, and 4.5 gives 9216, within int16.
	const int16_t h = int16_t(height * 2048.0f);
	model.animations_vertices = {{{-1024, 0, 0}}, {{1024, 0, 0}}, {{0, 0, h}}};
	for (uint16_t i = 0; i < 3; ++i)
		model.vertices.push_back({{0.5f, 0.5f}, i, 0, 255});
	// The same triangle is listed in both windings, so it shows from either side.
	model.regular_triangles_indices = {0, 1, 2, 0, 2, 1};
	// One box for the single frame, 0.02 thick around the triangle's plane.
	model.frames_bounding_boxes.push_back({{-0.5f, -0.01f, 0.0f}, {0.5f, 0.01f, height}});
	return model;
}

class MapDrawerSoftModelsTest : public MapDrawerSoftTest
{
protected:
	std::shared_ptr<MapData> EmptyMap()
	{
		auto map = std::make_shared<MapData>();
		std::memset(map->floor_textures, MapData::c_empty_floor_texture_id, sizeof(map->floor_textures));
		std::memset(map->ceiling_textures, MapData::c_empty_floor_texture_id, sizeof(map->ceiling_textures));
		// Writes SOLID.CEL, all index 40, into slot 100, which AddWall uses.
		WriteCel("SOLID.CEL", Image(8, 128, 40));
		std::strcpy(map->walls_textures[100].file_path, "SOLID.CEL");
		return map;
	}

	// Floors and ceilings everywhere, so that the depth buffer is full behind a wall.
	static void AddFloors(MapData& map)
	{
		// Floors take texture 1 filled with index 40, ceilings take texture 2 with index 50, and
		// the whole lightmap is 196.
		std::memset(map.floor_textures, 1, sizeof(map.floor_textures));
		std::memset(map.ceiling_textures, 2, sizeof(map.ceiling_textures));
		std::memset(map.floor_textures_data[1], 40, sizeof(map.floor_textures_data[1]));
		std::memset(map.floor_textures_data[2], 50, sizeof(map.floor_textures_data[2]));
		std::memset(map.lightmap, 196, sizeof(map.lightmap));
	}

	static void AddWall(MapData& map, float x0, float y0, float x1, float y1)
	{
		MapData::Wall wall{};
		wall.x0 = x0, wall.y0 = y0, wall.x1 = x1, wall.y1 = y1;
		wall.texture_span = 1.0f;
		wall.texture_id = 100; // two-sided
		std::fill(std::begin(wall.lights), std::end(wall.lights), uint8_t(196));
		map.static_walls.push_back(wall);
	}

	static void AddModel(MapData& map, const Model& model, float x, float y, bool cast_shadow = false)
	{
		MapData::ModelDescription description{};
		description.cast_shadow = cast_shadow;
		map.models_description.push_back(description);
		map.models.push_back(model);
		// The static model points at the model just appended by its index. The field is uint8_t,
		// so at most 256 models can be referenced.
		map.static_models.push_back({x, y, 0.0f, uint8_t(map.models.size() - 1), 7, 0});
	}

	// Builds a drawer over the frame's size, pitch and pixels with the fixture's colour table, but
	// with resources the test supplies.
	std::unique_ptr<MapDrawerSoft> MakeDrawerWith(CanaryFrame& frame, GameResourcesConstPtr resources)
	{
		RenderingContextSoft context;
		context.viewport_size = {frame.Width(), frame.Height()};
		context.row_length = frame.Pitch();
		context.pixels = frame.Pixels();
		context.color_table = color_table_;
		return std::make_unique<MapDrawerSoft>(settings_, std::move(resources), context);
	}

	// Counts the inside pixels that no longer hold the canary.
	size_t Drawn(const CanaryFrame& frame) const { return size_t(frame.Width()) * frame.Height() - frame.CountInside(c_canary); }
};

TEST_F(MapDrawerSoftModelsTest, ModelWhollyBehindAWallIsRejectedBeforeTriangleSetup)
{
	auto with_wall = EmptyMap();
	AddFloors(*with_wall);
	// The wall at y 10 stands between the camera at y 6, looking toward +y, and the model at y 12.
	AddWall(*with_wall, 4.0f, 10.0f, 12.0f, 10.0f);
	AddModel(*with_wall, MakeTriangleModel(1.0f, 5), 8.0f, 12.0f);
	// A copy without the wall is the control: the model is drawn and nothing is rejected.
	auto without_wall = std::make_shared<MapData>(*with_wall);
	without_wall->static_walls.clear();

	const Camera camera{Vec3(8.0f, 6.0f, 0.75f), 0.0f, 0.0f};
	CanaryFrame frame(160, 100);
	for (const auto& [map, hidden] : {std::pair{with_wall, true}, std::pair{without_wall, false}})
	{
		// A new drawer for each map keeps the frame counters to that map alone.
		auto drawer = MakeDrawer(frame);
		drawer->SetMap(map);
		const MapState state(map, resources_, Time());
		frame.FillInside(c_canary);
		DrawView(*drawer, state, camera, frame);
		const MapDrawerSoft::FrameStats& stats = drawer->GetFrameStats();
		// The opaque pass only: the model has no transparent triangles.
		EXPECT_EQ(stats.models_drawn, hidden ? 0u : 1u);
		EXPECT_EQ(stats.models_depth_rejected, hidden ? 1u : 0u);
		const std::vector<uint32_t> culled = frame.Inside();
		// A second render without culling over the same frame must give the same pixels, so the
		// rejection drops nothing visible.
		drawer->SetCullingEnabled(false);
		DrawView(*drawer, state, camera, frame);
		EXPECT_EQ(frame.Inside(), culled);
	}
}

TEST_F(MapDrawerSoftModelsTest, WeaponDrawsOverTheNearestWall)
{
	const MapDataConstPtr map = Level(1);
	ASSERT_NE(map, nullptr);
	CanaryFrame frame(200, 120);
	auto drawer = MakeDrawer(frame);
	drawer->SetMap(map);
	const MapState state(map, resources_, Time());
	const WeaponState weapon(resources_);

	std::vector<std::vector<uint32_t>> masks;
	// The first camera stands 0.09 in front of a wall and the second has open space ahead. Equal
	// weapon masks show that the nearby wall's depth does not hide the weapon.
	for (const Camera& camera : {Camera{Vec3(2.09f, 4.5f, 0.75f), c_pi * 0.5f, 0.0f}, // a wall 0.09 ahead
			 Camera{Vec3(9.5f, 4.5f, 0.75f), c_pi * 0.5f, 0.0f}})
	{
		DrawView(*drawer, state, camera, frame);
		frame.FillInside(c_canary); // the depth buffer keeps the world
		drawer->DrawWeapon(weapon, WeaponMatrix(camera, frame), camera.position, 0.0f, 0.0f, 0);
		std::vector<uint32_t> mask;
		// Gives 1 for each pixel the weapon wrote, since the world's pixels were reset to canary.
		for (uint32_t value : frame.Inside())
			mask.push_back(value != c_canary);
		masks.push_back(std::move(mask));
		EXPECT_EQ(frame.DamagedGuards(), 0u);
	}
	// More than 100 weapon pixels, so the two masks are not equal by being empty.
	EXPECT_GT(std::count(masks[0].begin(), masks[0].end(), 1u), 100);
	EXPECT_EQ(masks[0], masks[1]);
}

TEST_F(MapDrawerSoftModelsTest, ModelsAroundTheCameraWriteNothingOutsideTheFrame)
{
	auto map = EmptyMap();
	// Two models at and just beside the camera, whose eye at 0.5 sits below the taller one's top.
	AddModel(*map, MakeTriangleModel(1.5f, 5), 8.0f, 8.0f);
	AddModel(*map, MakeTriangleModel(0.5f, 6), 8.05f, 8.2f);
	CanaryFrame frame(97, 61);
	auto drawer = MakeDrawer(frame);
	drawer->SetMap(map);
	const MapState state(map, resources_, Time());
	size_t drawn = 0;
	for (uint32_t i = 0; i < 16; ++i)
		for (const float pitch : {-1.2f, 0.0f, 1.2f})
		{
			// The camera shifts up to 0.06 in x and sweeps 16 yaws with pitches of ±1.2, so
			// triangles cross the near plane and the frame edges.
			const Camera camera{Vec3(8.0f + 0.03f * float(i % 3), 8.02f, 0.5f), c_two_pi * float(i) / 16.0f, pitch};
			frame.FillInside(c_canary);
			DrawView(*drawer, state, camera, frame);
			drawn += Drawn(frame);
			// The character stands 0.05 ahead of the eye and 0.4 below it. It is drawn over the
			// same frame with a matrix and clip planes from a controller set to this view's pitch,
			// yaw and 97 / 61 aspect.
			MapRelatedModel character{camera.position + Vec3(0.0f, 0.05f, -0.4f), float(i), 0, 1};
			MovementController controller(settings_, Vec3(pitch, 0.0f, camera.yaw), 97.0f / 61.0f);
			ViewClipPlanes planes;
			controller.GetViewClipPlanes(camera.position, planes);
			drawer->DrawMapRelatedModels(&character, 1, controller.GetViewRotationAndProjectionMatrix(), camera.position, planes);
		}
	EXPECT_GT(drawn, 0u);
	// The guard check is the result that matters here; the drawn count only shows the scenes
	// produced pixels.
	EXPECT_EQ(frame.DamagedGuards(), 0u);
}

TEST_F(MapDrawerSoftModelsTest, CutsceneCharactersIgnoreTheLevelsDepthHierarchy)
{
	auto map = EmptyMap();
	AddFloors(*map);
	AddWall(*map, 4.0f, 10.0f, 12.0f, 10.0f);
	AddModel(*map, MakeTriangleModel(1.0f, 5), 30.0f, 30.0f);
	const Camera camera{Vec3(8.0f, 6.0f, 0.75f), 0.0f, 0.0f};
	CanaryFrame frame(160, 100);
	auto drawer = MakeDrawer(frame);
	drawer->SetMap(map);
	const MapState state(map, resources_, Time());
	DrawView(*drawer, state, camera, frame);
	// Reset to canary after the scene, so only the character's pixels count, while the depth
	// buffer still holds the wall.
	frame.FillInside(c_canary);

	// Behind the level's wall: the scene's depths are cleared, so the character shows.
	const MapRelatedModel character{Vec3(8.0f, 12.0f, 0.0f), 0.0f, 0, 0};
	// The controller's pitch and yaw are zero, matching the camera's yaw of 0.
	MovementController controller(settings_, Vec3(0.0f, 0.0f, 0.0f), 1.6f);
	ViewClipPlanes planes;
	controller.GetViewClipPlanes(camera.position, planes);
	drawer->DrawMapRelatedModels(&character, 1, controller.GetViewRotationAndProjectionMatrix(), camera.position, planes);
	EXPECT_GT(Drawn(frame), 20u);
}

TEST_F(MapDrawerSoftModelsTest, ShadowsAreCastUnlessTheModelReachesTheLight)
{
	// Only the 1.0 high model is expected to change the picture with shadows on. The 4.5 high one
	// is not.
	for (const auto& [height, casts] : {std::pair{1.0f, true}, std::pair{4.5f, false}})
	{
		auto map = EmptyMap();
		AddFloors(*map);
		// The ceiling is cleared again after AddFloors, leaving only floors.
		std::memset(map->ceiling_textures, MapData::c_empty_floor_texture_id, sizeof(map->ceiling_textures));
		map->lights.push_back({9.0f, 10.0f, 1.0f, 4.0f, 100.0f, 200.0f}); // behind: the shadow falls towards the camera
		AddModel(*map, MakeTriangleModel(height, 5), 8.0f, 9.0f, true);
		CanaryFrame frame(160, 100);
		auto drawer = MakeDrawer(frame);
		drawer->SetMap(map);
		const MapState state(map, resources_, Time());
		const Camera camera{Vec3(8.0f, 5.0f, 1.5f), 0.0f, -0.5f};
		std::vector<uint32_t> frames[2];
		for (const bool shadows : {false, true})
		{
			// The same drawer is reused for both renders, so the test relies on r_shadows being
			// read at each DrawView.
			settings_.SetBool("r_shadows", shadows);
			DrawView(*drawer, state, camera, frame);
			// Indexed by the bool: 0 holds the picture without shadows, 1 the picture with them.
			frames[shadows] = frame.Inside();
			if (std::getenv("MAPSOFT_DUMP") != nullptr)
				frame.Dump(std::getenv("MAPSOFT_DUMP") + std::to_string(shadows) + std::to_string(int(height)));
		}
		EXPECT_EQ(frames[0] != frames[1], casts) << height;
	}
}

TEST_F(MapDrawerSoftModelsTest, SpritesStandUprightAndOddFrameCountsAreSafe)
{
	// Edits go to a copy of the resources, so the fixture's resources_ stay as they were.
	auto resources = std::make_shared<GameResources>(*resources_);
	ASSERT_GE(resources->bmp_objects_sprites.size(), 2u);
	// A 16 x 32 sprite with two frames of index 10. The first 256 entries of each frame, its upper
	// 16 rows, become 20, so drawing it upside down would swap the two colours.
	Sprite upright{16, 32, 2, std::vector<uint8_t>(16 * 32 * 2, 10)};
	for (uint32_t frame = 0; frame < 2; ++frame) // the upper halves
		std::fill_n(upright.data.begin() + frame * 16 * 32, 16 * 16, uint8_t(20));
	resources->bmp_objects_sprites[0] = uint32_t(resources->sprites.size());
	resources->sprites.push_back(upright);
	resources->bmp_objects_sprites[1] = uint32_t(resources->sprites.size());
	// A sprite with zero frames and no data.
	resources->sprites.push_back(Sprite{16, 32, 0, {}}); // no frames
	resources->bmp_objects_description[0].half_size = false;

	auto map = EmptyMap();
	for (int32_t sprite = 0; sprite < 2; ++sprite)
	{
		MapData::ModelDescription description{};
		description.params[0] = sprite + 1;
		map->models_description.push_back(description);
		map->models.push_back(Model{});
	}
	map->static_models.push_back({8.0f, 10.0f, 0.0f, 0, 7, 0});
	map->static_models.push_back({9.0f, 10.0f, 0.0f, 1, 7, 0});
	map->static_models.push_back({-3.0f, 10.0f, -40.0f, 0, 7, 0}); // negative phase hash

	CanaryFrame frame(160, 100);
	auto drawer = MakeDrawerWith(frame, resources);
	drawer->SetMap(map);
	const MapState state(map, resources, Time());
	frame.FillInside(c_canary);
	// The camera at (8, 7) with yaw 0 faces +y toward the sprite at (8, 10), and column 80 is the
	// middle of the 160-wide frame.
	DrawView(*drawer, state, {Vec3(8.0f, 7.0f, 0.3f), 0.0f, 0.0f}, frame);
	EXPECT_EQ(frame.DamagedGuards(), 0u);

	// The middle column shows the upper half's colour above the lower half's.
	uint32_t top = c_canary, bottom = c_canary;
	// Scanning down, top keeps the first non-canary pixel and bottom the last.
	for (uint32_t y = 0; y < frame.Height(); ++y)
		if (frame.At(80, y) != c_canary)
		{
			bottom = frame.At(80, y);
			if (top == c_canary)
				top = bottom;
		}
	EXPECT_EQ(top, (*color_table_)[20]);
	EXPECT_EQ(bottom, (*color_table_)[10]);
}

TEST_F(MapDrawerSoftModelsTest, MissingSkyDrawsNoSky)
{
	auto map = EmptyMap();
	std::strcpy(map->sky_texture_name, "NOSKY.CEL");
	AddWall(*map, 4.0f, 10.0f, 12.0f, 10.0f);
	CanaryFrame frame(160, 100);
	auto drawer = MakeDrawer(frame);
	drawer->SetMap(map);
	// The missing NOSKY.CEL leaves a sky width of 0.
	EXPECT_EQ(drawer->GetSkyWidth(), 0u);
	const MapState state(map, resources_, Time());
	frame.FillInside(c_canary);
	DrawView(*drawer, state, {Vec3(8.0f, 6.0f, 0.75f), 0.0f, 0.0f}, frame);
	// The wall is still drawn, and some pixels stay canary because no sky fills them.
	EXPECT_GT(Drawn(frame), 0u);
	EXPECT_GT(frame.CountInside(c_canary), 0u);
}

} // namespace
} // namespace Varkhold::MapDrawerSoftTests
