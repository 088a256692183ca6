// The OpenGL map drawer in a real window: the sample level drawn from fixed
// cameras and read back, with and without dynamic lighting.

#include "drawers_gl_test_fixture.h"

#include "client/map_state.h"
#include "client/movement_controller.h"
#include "client/weapon_state.h"
#include "common/math_utils.h"
#include "render_gl/drawers_factory_gl.h"
#include "render_gl/map_drawer_gl.h"
#include "resources/map_loader.h"
#include "resources/picture.h"
#include "resources/vfs.h"

#include "sample_data/sample_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace Varkhold
{
namespace
{

// Render clears with Clear(1.0f, 0.0f, 1.0f) and packs pixels as 0xRRGGBB, so that clear reads
// back as exactly this value. Any pixel equal to it is one that no surface wrote.
constexpr uint32_t c_clear = 0xFF00FF; // no palette colour of the sample data lit or unlit

// One fixed view for Render. Yaw and pitch are in radians: the tests step yaw by c_two_pi / 4 for
// quarter turns. The pair is handed to MovementController as Vec3(pitch, 0, yaw).
struct Camera
{
	Vec3 position;
	float yaw = 0.0f; // 0 looks along +y
	float pitch = 0.0f;
};

// The bool parameter is the r_dynamic_lighting setting. INSTANTIATE_TEST_SUITE_P at the end runs
// every test twice, named Static (false) and Dynamic (true).
class MapDrawerGLTest : public TestSupport::DrawersGLTest, public testing::WithParamInterface<bool>
{
protected:
	// The order matters. The base SetUp must run first, and when it reports a skip nothing is
	// loaded. The archive must be written before the Vfs opens it. Map 1 is loaded and the
	// lighting mode is set here so that every drawer a test makes afterwards sees it.
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		if (IsSkipped())
			return;
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		resources_ = LoadGameResources(std::make_shared<Vfs>("DRK.BIN", nullptr));
		ASSERT_NE(resources_, nullptr);
		loader_ = std::make_unique<MapLoader>(resources_->vfs);
		level_ = loader_->LoadMap(1);
		ASSERT_NE(level_, nullptr);
		settings_.SetBool("r_dynamic_lighting", GetParam());
	}

	// A skipped SetUp returned before loading anything, so the base TearDown is only run for tests
	// that really started.
	void TearDown() override
	{
		if (!IsSkipped())
			DrawersGLTest::TearDown();
	}

	// Tests change settings_ before calling this, so each drawer is built with whatever options
	// the test chose up to that point.
	std::unique_ptr<MapDrawerGL> MakeDrawer()
	{
		return std::make_unique<MapDrawerGL>(settings_, resources_, context_);
	}

	// Draws the state's level from the camera over a magenta screen; returns the screen, rows from the top.
	std::vector<uint32_t> Render(MapDrawerGL& drawer, const MapState& state, const Camera& camera)
	{
		Clear(1.0f, 0.0f, 1.0f);
		// The aspect ratio is width over height of the test window; the camera angles go in as
		// (pitch, 0, yaw).
		MovementController controller(settings_, Vec3(camera.pitch, 0.0f, camera.yaw), float(Width()) / float(Height()));
		ViewClipPlanes planes;
		controller.GetViewClipPlanes(camera.position, planes);
		// The last argument is the id of a monster to leave out, as MonsterToSkipIsNotDrawn shows;
		// 0 is passed here.
		drawer.Draw(state, controller.GetViewRotationAndProjectionMatrix(), camera.position, planes, 0);
		// glReadPixels with GL_RGBA and GL_UNSIGNED_BYTE writes 4 bytes per pixel.
		std::vector<uint8_t> rgba(size_t(Width()) * Height() * 4);
		::glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		std::vector<uint32_t> pixels(size_t(Width()) * Height());
		for (int y = 0; y < Height(); ++y)
			for (int x = 0; x < Width(); ++x)
			{
				// OpenGL returns rows bottom-up, so row y from the top is read from row Height() -
				// 1 - y. For example, with Height() 480, y = 0 reads row 479.
				const uint8_t* p = &rgba[(size_t(Height() - 1 - y) * Width() + x) * 4];
				// Alpha is dropped, so comparisons with c_clear and with palette colours look at
				// RGB only.
				pixels[size_t(y) * Width() + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
			}
		// MAPGL_DUMP names one file that every Render overwrites, so after a failing test it holds
		// the last frame drawn.
		if (const char* dump = std::getenv("MAPGL_DUMP"))
			DumpPpm(dump, pixels);
		return pixels;
	}

	// For looking at a frame: the last one rendered, as a PPM picture.
	void DumpPpm(const std::string& path, const std::vector<uint32_t>& pixels) const
	{
		std::ofstream out(path, std::ios::binary);
		// This is a binary PPM header: width, height and a maximum of 255, followed by 3 bytes per
		// pixel in the order packed by Render.
		out << "P6\n" << Width() << " " << Height() << "\n255\n";
		for (const uint32_t pixel : pixels)
			out.put(char(pixel >> 16)).put(char(pixel >> 8)).put(char(pixel));
	}

	// Share of the pixels in the centre square (side 2r) for which the test holds.
	template <typename Test>
	float CentreShare(const std::vector<uint32_t>& pixels, int r, const Test& test) const
	{
		// The square covers rows and columns from centre - r up to, but not including, centre + r.
		// With r = 20 that is 40 × 40 = 1600 pixels. r must be positive, or total stays 0.
		size_t hits = 0, total = 0;
		for (int y = Height() / 2 - r; y < Height() / 2 + r; ++y)
			for (int x = Width() / 2 - r; x < Width() / 2 + r; ++x, ++total)
				hits += test(pixels[size_t(y) * Width() + x]) ? 1 : 0;
		// The result runs from 0 to 1. For example, 1520 hits out of 1600 gives 0.95.
		return float(hits) / float(total);
	}

	// Every colour the level's sky picture can produce unlit: each palette index in the CEL is
	// looked up in the resource palette and packed as 0xRRGGBB, like Render's pixels.
	std::set<uint32_t> SkyColors() const
	{
		CelPicture sky;
		// This is EXPECT rather than ASSERT, so a failed load still returns a set, which may be
		// empty, and the caller's share checks then fail.
		EXPECT_TRUE(LoadCel(*resources_->vfs, (std::string("COMMON/") + level_->sky_texture_name).c_str(), sky));
		std::set<uint32_t> colors;
		for (const uint8_t i : sky.pixels)
			colors.insert(uint32_t(resources_->palette[i * 3]) << 16 | uint32_t(resources_->palette[i * 3 + 1]) << 8 |
				resources_->palette[i * 3 + 2]);
		return colors;
	}

	GameResourcesConstPtr resources_;
	std::unique_ptr<MapLoader> loader_;
	MapDataConstPtr level_;
};

// The test covers three positions, four quarter-turn yaws and three pitches: 36 views. A single
// magenta pixel in any of them fails, and the message names the view.
TEST_P(MapDrawerGLTest, ClosedRoomIsCoveredByWallsFloorsAndCeilings)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	const MapState state(level_, resources_, Time());
	for (const Vec2 position : {Vec2(3.5f, 3.5f), Vec2(8.2f, 6.3f), Vec2(2.7f, 8.7f)})
		for (uint32_t i = 0; i < 4; ++i)
			for (const float pitch : {-0.6f, 0.0f, 0.5f})
			{
				// Every eye sits 0.75 above the floor. Yaw i * c_two_pi / 4 gives 0, a quarter, a
				// half and three quarters of a turn.
				const Camera camera{Vec3(position, 0.75f), c_two_pi * float(i) / 4.0f, pitch};
				const std::vector<uint32_t> pixels = Render(*drawer, state, camera);
				size_t uncovered = 0;
				for (const uint32_t pixel : pixels)
					uncovered += pixel == c_clear ? 1 : 0;
				ASSERT_EQ(uncovered, 0u) << position.x << ", " << position.y << " yaw " << i << " pitch " << pitch;
			}
}

// Texture filtering is on, and a particle effect stands in view. Neither may let the clear colour
// show through.
TEST_P(MapDrawerGLTest, FilteredTexturesLeaveNothingUncovered)
{
	settings_.SetBool("r_filter_textures", true);
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	MapState state(level_, resources_, Time());
	Messages::ParticleEffectBirth birth{};
	// Message positions are in 1/256 units: 3.5 × 256 = 896. The effect sits one cell in front of
	// the eye at (3.5, 3.5).
	birth.position = {int16_t(3.5f * 256), int16_t(4.5f * 256), int16_t(0.75f * 256)};
	birth.effect = 3;
	state.ProcessParticleEffectBirth(birth);
	const std::vector<uint32_t> pixels = Render(*drawer, state, {Vec3(3.5f, 3.5f, 0.75f), 0.3f, 0.2f});
	EXPECT_EQ(std::count(pixels.begin(), pixels.end(), c_clear), 0);
}

// Pitch 1.5 looks almost straight up. The camera at (6, 6) sees the sky, while the one at (3, 3)
// sees a ceiling that must cover the whole centre square.
TEST_P(MapDrawerGLTest, SkyShowsOnlyThroughTheOpenCeiling)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	const MapState state(level_, resources_, Time());
	const std::set<uint32_t> sky = SkyColors();
	const auto is_sky = [&sky](uint32_t pixel) { return sky.count(pixel) != 0; };

	const std::vector<uint32_t> open = Render(*drawer, state, {Vec3(6.0f, 6.0f, 0.75f), 0.0f, 1.5f});
	EXPECT_GT(CentreShare(open, 20, is_sky), 0.95f);
	const std::vector<uint32_t> closed = Render(*drawer, state, {Vec3(3.0f, 3.0f, 0.75f), 0.0f, 1.5f});
	EXPECT_LT(CentreShare(closed, 20, is_sky), 0.05f);
	EXPECT_EQ(CentreShare(closed, 20, [](uint32_t pixel) { return pixel == c_clear; }), 0.0f);
}

// Cells 2..9 in x and y get floor numbers 62 and 63 in alternate columns. The index x + 64 * y
// treats the floor grid as 64 cells wide. Looking down from (3.5, 3.5), the unmodified level
// covers the centre square, and the holed copy leaves all of it clear.
TEST_P(MapDrawerGLTest, EmptyFloorNumbersLeaveHoles)
{
	// This is a copy, so level_ keeps its floors for the first render and for the other tests.
	auto holed = std::make_shared<MapData>(*level_);
	for (uint32_t y = 2; y < 10; ++y)
		for (uint32_t x = 2; x < 10; ++x)
			holed->floor_textures[x + 64 * y] = uint8_t(x % 2 == 0 ? 62 : 63);
	auto drawer = MakeDrawer();
	const Camera down{Vec3(3.5f, 3.5f, 0.75f), 0.0f, -1.5f};
	drawer->SetMap(level_);
	const MapState state(level_, resources_, Time());
	const auto is_clear = [](uint32_t pixel) { return pixel == c_clear; };
	EXPECT_EQ(CentreShare(Render(*drawer, state, down), 20, is_clear), 0.0f);
	// The same drawer is switched to the changed level, so SetMap must rebuild the floors it
	// holds.
	drawer->SetMap(holed);
	const MapState holed_state(holed, resources_, Time());
	EXPECT_EQ(CentreShare(Render(*drawer, holed_state, down), 20, is_clear), 1.0f);
}

TEST_P(MapDrawerGLTest, WallsDrawTheirPictures)
{
	// Without wall pictures the same view shows the level's far side or nothing.
	auto bare = std::make_shared<MapData>(*level_);
	// Emptying file_path on every wall texture description leaves the walls with no picture.
	for (MapData::WallTextureDescription& texture : bare->walls_textures)
		texture.file_path[0] = '\0';
	const Camera camera{Vec3(3.5f, 3.5f, 1.0f), 0.0f, 0.0f}; // towards the room's north wall
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	const std::vector<uint32_t> walled = Render(*drawer, MapState(level_, resources_, Time()), camera);
	drawer->SetMap(bare);
	const std::vector<uint32_t> open = Render(*drawer, MapState(bare, resources_, Time()), camera);
	// Only the middle row is compared. More than 90% of its pixels must change: with Width() 640,
	// more than 576.
	size_t changed = 0;
	for (int x = 0; x < Width(); ++x)
		changed += walled[size_t(Height() / 2) * Width() + x] != open[size_t(Height() / 2) * Width() + x] ? 1 : 0;
	EXPECT_GT(changed, size_t(Width()) * 9 / 10);
}

// GetSkyLoads counts sky picture loads. Setting the same level again, or another MapData with the
// same sky name, must not add one. The floor data of the copy matches, with the same vertex count.
TEST_P(MapDrawerGLTest, SameMapAndSameSkyAreNotReloaded)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	EXPECT_EQ(drawer->GetSkyLoads(), 1u);
	const FloorRange floors = drawer->GetFloorRange(0);
	drawer->SetMap(level_);
	EXPECT_EQ(drawer->GetSkyLoads(), 1u);
	auto copy = std::make_shared<MapData>(*level_); // another level, same sky
	drawer->SetMap(copy);
	EXPECT_EQ(drawer->GetSkyLoads(), 1u);
	EXPECT_EQ(drawer->GetFloorRange(0).vertex_count, floors.vertex_count);
	// The named sky does not exist. A fresh copy is passed, so SetMap gets another MapData object
	// with the new name, yet the load count stays 1 and the earlier sky is still drawn.
	std::strcpy(copy->sky_texture_name, "NOSKY.CEL"); // missing: the old sky stays
	auto missing = std::make_shared<MapData>(*copy);
	drawer->SetMap(missing);
	EXPECT_EQ(drawer->GetSkyLoads(), 1u);
	const std::vector<uint32_t> open =
		Render(*drawer, MapState(missing, resources_, Time()), {Vec3(6.0f, 6.0f, 0.75f), 0.0f, 1.5f});
	const std::set<uint32_t> sky = SkyColors();
	EXPECT_GT(CentreShare(open, 20, [&sky](uint32_t pixel) { return sky.count(pixel) != 0; }), 0.95f);
}

// No SetMap call is made. Draw and DrawMapRelatedModels, given no models (nullptr, 0), must leave
// the centre pixel at the clear colour.
TEST_P(MapDrawerGLTest, NothingBeforeAMapAndTheFactoryMakesTheDrawer)
{
	DrawersFactoryGL factory(settings_, resources_, context_);
	IMapDrawerPtr drawer = factory.CreateMapDrawer();
	ASSERT_NE(drawer, nullptr);
	const MapState state(level_, resources_, Time());
	Clear(1.0f, 0.0f, 1.0f);
	MovementController controller(settings_, Vec3(0.0f, 0.0f, 0.0f), float(Width()) / float(Height()));
	ViewClipPlanes planes;
	controller.GetViewClipPlanes(Vec3(3.5f, 3.5f, 0.75f), planes);
	drawer->Draw(state, controller.GetViewRotationAndProjectionMatrix(), Vec3(3.5f, 3.5f, 0.75f), planes, 0);
	drawer->DrawMapRelatedModels(nullptr, 0, controller.GetViewRotationAndProjectionMatrix(), Vec3(), planes);
	EXPECT_EQ(ReadPixel(Width() / 2, Height() / 2), c_clear);
}

// The weapon is drawn over the frame Render left without clearing it. The second readback is then
// compared pixel by pixel with that frame.
TEST_P(MapDrawerGLTest, WeaponAndBlendDrawOverTheView)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	MapState state(level_, resources_, Time());
	const Camera camera{Vec3(3.5f, 3.5f, 0.75f), 0.0f, 0.0f};
	const std::vector<uint32_t> view = Render(*drawer, state, camera);
	MovementController controller(settings_, Vec3(0.0f, 0.0f, 0.0f), float(Width()) / float(Height()));
	WeaponState weapon(resources_);
	// The weapon uses the projection matrix alone, from a controller with zero angles, not the
	// view rotation.
	drawer->DrawWeapon(weapon, controller.GetProjectionMatrix(), camera.position, 0.0f, 0.0f, 0);
	std::vector<uint8_t> rgba(size_t(Width()) * Height() * 4);
	::glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
	size_t changed = 0;
	for (int y = 0; y < Height(); ++y)
		for (int x = 0; x < Width(); ++x)
		{
			const uint8_t* p = &rgba[(size_t(Height() - 1 - y) * Width() + x) * 4];
			changed += (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) != view[size_t(y) * Width() + x] ? 1 : 0;
		}
	// This check depends on the previous step: the state has no fullscreen blend effect, so the
	// call below must leave the frame as it is.
	EXPECT_GT(changed, 100u) << "the weapon is in front of the wall";
	// No blend effect: nothing is drawn.
	const uint32_t before = ReadPixel(Width() / 2, 10);
	drawer->DrawActiveFullscreenBlend(state);
	EXPECT_EQ(ReadPixel(Width() / 2, 10), before);
}

// Only indices present in both vectors are compared; extra pixels in the longer one are not
// counted.
size_t CountDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
	size_t n = 0;
	for (size_t i = 0; i < a.size() && i < b.size(); ++i)
		n += a[i] != b[i] ? 1 : 0;
	return n;
}

// A new drawer is made after each r_animations_storage change, for kinds 1 and 2. The two frames
// must match pixel for pixel.
TEST_P(MapDrawerGLTest, BothAnimationStoresDrawTheSameModels)
{
	// Towards the items and models of the start room.
	const Camera camera{Vec3(3.0f, 3.0f, 0.9f), -0.8f, -0.25f};
	std::vector<uint32_t> frames[2];
	for (const int kind : {1, 2})
	{
		settings_.SetInt("r_animations_storage", kind);
		auto drawer = MakeDrawer();
		drawer->SetMap(level_);
		frames[kind - 1] = Render(*drawer, MapState(level_, resources_, Time()), camera);
	}
	EXPECT_EQ(CountDifferent(frames[0], frames[1]), 0u);
}

// There are three comparisons. With shadows on, the cast_shadow flag must change the frame.
// Switching shadows off must change it. With shadows off, the flag must make no difference at all.
TEST_P(MapDrawerGLTest, ShadowsOnlyFromCastingModelsAndWhenSwitchedOn)
{
	// The first static model moved next to the room's light, seen from above.
	auto map = std::make_shared<MapData>(*level_);
	ASSERT_FALSE(map->static_models.empty());
	MapData::StaticModel& model = map->static_models.front();
	// The comma expression sets both coordinates, putting the model at cell centre (5.5, 4.5).
	model.x = 5.5f, model.y = 4.5f;
	map->models_description[model.model_id].cast_shadow = true;
	// The copy is made after the move and the flag change, so the two levels differ only in
	// cast_shadow.
	auto no_caster = std::make_shared<MapData>(*map);
	no_caster->models_description[model.model_id].cast_shadow = false;
	const Camera camera{Vec3(5.5f, 2.6f, 1.8f), 0.0f, -0.9f};

	// Each render gets a new drawer, built after r_shadows is set, for the given level.
	const auto render = [&](const MapDataConstPtr& level, bool shadows)
	{
		settings_.SetBool("r_shadows", shadows);
		auto drawer = MakeDrawer();
		drawer->SetMap(level);
		return Render(*drawer, MapState(level, resources_, Time()), camera);
	};
	const std::vector<uint32_t> cast = render(map, true);
	EXPECT_GT(CountDifferent(cast, render(no_caster, true)), 50u); // the model's own shadow
	const std::vector<uint32_t> off = render(map, false);
	EXPECT_GT(CountDifferent(cast, off), 50u);
	EXPECT_EQ(CountDifferent(off, render(no_caster, false)), 0u);
}

// The monster with id 7 stands two cells in front of the eye. Passing its id as the skip argument
// must give the frame without it. Passing 0 must show it, and adds exactly one draw to the opaque
// pass.
TEST_P(MapDrawerGLTest, MonsterToSkipIsNotDrawn)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	MapState state(level_, resources_, Time());
	const Camera camera{Vec3(3.5f, 3.5f, 0.75f), 0.0f, 0.0f};
	const std::vector<uint32_t> empty = Render(*drawer, state, camera);

	ASSERT_GT(resources_->monsters_models.size(), 1u);
	Messages::MonsterBirth birth{};
	birth.monster_id = 7;
	birth.initial_state.position = {int16_t(3.5f * 256), int16_t(5.5f * 256), 0};
	birth.initial_state.monster_type = 1;
	birth.initial_state.body_parts_mask = 255;
	state.ProcessMonsterBirth(birth);
	ASSERT_EQ(state.GetMonsters().size(), 1u);

	MovementController controller(settings_, Vec3(camera.pitch, 0.0f, camera.yaw), float(Width()) / float(Height()));
	ViewClipPlanes planes;
	controller.GetViewClipPlanes(camera.position, planes);
	// This repeats Render's clear, draw and flip, but takes the skip id and reuses one controller
	// and one set of clip planes. Unlike Render, it does not dump the frame.
	const auto draw = [&](uint16_t skip)
	{
		Clear(1.0f, 0.0f, 1.0f);
		drawer->Draw(state, controller.GetViewRotationAndProjectionMatrix(), camera.position, planes, skip);
		std::vector<uint8_t> rgba(size_t(Width()) * Height() * 4);
		::glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		std::vector<uint32_t> pixels(size_t(Width()) * Height());
		for (int y = 0; y < Height(); ++y)
			for (int x = 0; x < Width(); ++x)
			{
				const uint8_t* p = &rgba[(size_t(Height() - 1 - y) * Width() + x) * 4];
				pixels[size_t(y) * Width() + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
			}
		return pixels;
	};
	EXPECT_EQ(CountDifferent(empty, draw(7)), 0u);
	// Copied by value, so the next draw's statistics do not overwrite these figures.
	const MapDrawerGL::FrameStats skipped = drawer->GetFrameStats();
	const std::vector<uint32_t> seen = draw(0);
	EXPECT_GT(CountDifferent(empty, seen), 100u);
	EXPECT_EQ(drawer->GetFrameStats().opaque_pass_model_draws, skipped.opaque_pass_model_draws + 1);

	// Invisible: left out of the opaque pass, still drawn in the blended one.
	birth.initial_state.flags = Messages::MonsterState::c_flag_invisible;
	state.ProcessMonsterBirth(birth);
	ASSERT_TRUE(state.GetMonsters().at(7).is_invisible);
	EXPECT_GT(CountDifferent(empty, draw(0)), 100u);
	const MapDrawerGL::FrameStats& invisible = drawer->GetFrameStats();
	EXPECT_EQ(invisible.opaque_pass_model_draws, skipped.opaque_pass_model_draws);
	EXPECT_GT(invisible.model_draws, skipped.model_draws);
	EXPECT_EQ(CountDifferent(empty, draw(7)), 0u);
}

// The camera stands at the door, at (11, 6), looking along +x. Before any wall moves, two renders
// must be identical and relight nothing. After every dynamic wall is moved, the centre must open
// up.
TEST_P(MapDrawerGLTest, MovedDoorOpensTheView)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	MapState state(level_, resources_, Time());
	ASSERT_FALSE(state.GetDynamicWalls().empty());
	const Camera camera{Vec3(11.0f, 6.0f, 1.0f), -c_pi * 0.5f, 0.0f}; // along +x, at the door
	const std::vector<uint32_t> closed = Render(*drawer, state, camera);
	EXPECT_EQ(drawer->GetFrameStats().relit_dynamic_walls, 0u) << "no wall has moved since the level was set";
	EXPECT_EQ(CountDifferent(closed, Render(*drawer, state, camera)), 0u);

	// Every dynamic wall raised into the ceiling, its end nudged so that its lightmap strip is relit.
	for (uint32_t i = 0; i < state.GetDynamicWalls().size(); ++i)
	{
		const MapState::DynamicWall& wall = state.GetDynamicWalls()[i];
		Messages::DynamicWallState message{};
		message.wall_index = uint16_t(i);
		message.vertex0 = {int16_t(wall.vert_pos[0].x * 256.0f), int16_t(wall.vert_pos[0].y * 256.0f)};
		// The 1.0f is added after scaling, so the end moves by 1/256 of a cell in y.
		message.vertex1 = {int16_t(wall.vert_pos[1].x * 256.0f), int16_t(wall.vert_pos[1].y * 256.0f + 1.0f)};
		// z is in 1/256 units, so 2 × 256 puts the wall 2.0 up.
		message.z = 2 * 256;
		message.texture_id = wall.texture_id;
		state.ProcessDynamicWallState(message);
	}
	const std::vector<uint32_t> open = Render(*drawer, state, camera);
	// Only dynamic lighting keeps a lightmap of the walls to relight.
	const uint32_t moved = uint32_t(state.GetDynamicWalls().size());
	// Every moved wall is relit once under dynamic lighting; the static mode relights none.
	EXPECT_EQ(drawer->GetFrameStats().relit_dynamic_walls, GetParam() ? moved : 0u);
	size_t changed = 0;
	// The centre square here is 40 × 40 = 1600 pixels, and more than 1200 of them, 75%, must
	// change.
	for (int y = Height() / 2 - 20; y < Height() / 2 + 20; ++y)
		for (int x = Width() / 2 - 20; x < Width() / 2 + 20; ++x)
			changed += closed[size_t(y) * Width() + x] != open[size_t(y) * Width() + x] ? 1 : 0;
	EXPECT_GT(changed, 1200u);
	EXPECT_EQ(CountDifferent(open, Render(*drawer, state, camera)), 0u);
	EXPECT_EQ(drawer->GetFrameStats().relit_dynamic_walls, 0u) << "a wall that stays put is not relit";
}

// Three effects are born one cell ahead. The last id lies 5 past the end of
// sprites_effects_description. Rendering must still succeed and change more than 200 pixels.
TEST_P(MapDrawerGLTest, SpriteEffectsFaceTheEye)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	MapState state(level_, resources_, Time());
	const Camera camera{Vec3(3.5f, 3.5f, 0.75f), 0.0f, 0.0f};
	const std::vector<uint32_t> empty = Render(*drawer, state, camera);
	// Sparks and smoke a cell in front of the eye, and one id past the effects list.
	for (const size_t kind : {size_t(3), size_t(2), 5 + resources_->sprites_effects_description.size()})
	{
		Messages::ParticleEffectBirth birth{};
		birth.position = {int16_t(3.5f * 256), int16_t(4.5f * 256), int16_t(0.75f * 256)};
		birth.effect = uint8_t(kind);
		state.ProcessParticleEffectBirth(birth);
	}
	ASSERT_FALSE(state.GetSpriteEffects().empty());
	EXPECT_GT(CountDifferent(empty, Render(*drawer, state, camera)), 200u);
}

// The repository's shaders directory, three levels above this source file, is copied into the
// working directory. Dynamic mode loses the static_light subdirectory, and static mode loses the
// listed files. Making the drawer and setting the map must log no error.
TEST_P(MapDrawerGLTest, EachLightingModeLoadsOnlyItsShaderFiles)
{
	// A copy of the shaders without the files the mode must not read.
	const std::filesystem::path copy = std::filesystem::current_path() / "shaders";
	std::filesystem::copy(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shaders", copy,
		std::filesystem::copy_options::recursive);
	if (GetParam())
		std::filesystem::remove_all(copy / "static_light");
	else
		for (const char* name : {"models_g.glsl", "monsters_g.glsl", "floors_f.glsl", "walls_v.glsl", "walls_f.glsl",
				 "models_v.glsl", "models_f.glsl", "sprites_v.glsl", "monsters_v.glsl", "monsters_f.glsl", "light_f.glsl",
				 "shadowmap_g.glsl"})
			std::filesystem::remove(copy / name);
	SetShadersDir(copy.string());
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	// gtest only builds the streamed message on failure, so front() is reached only when s_errors
	// has an entry.
	EXPECT_TRUE(s_errors.empty()) << s_errors.front();
}

// Every light of a fresh copy is set to 0, 1 and then 200. Dynamic lighting must change more than
// a tenth of the frame at power 200. Static lighting must not change at all.
TEST_P(MapDrawerGLTest, WeakLevelLightsAreNotRendered)
{
	// Only the start room's light reaches its floor; powers of 1 or less count as none.
	const Camera camera{Vec3(5.5f, 3.0f, 1.0f), 0.0f, -0.9f};
	std::vector<uint32_t> frames[3];
	const float powers[3] = {0.0f, 1.0f, 200.0f};
	for (uint32_t i = 0; i < 3; ++i)
	{
		auto map = std::make_shared<MapData>(*level_);
		for (MapData::Light& light : map->lights)
			light.power = powers[i];
		auto drawer = MakeDrawer();
		drawer->SetMap(map);
		frames[i] = Render(*drawer, MapState(map, resources_, Time()), camera);
	}
	EXPECT_EQ(CountDifferent(frames[0], frames[1]), 0u);
	if (GetParam())
		EXPECT_GT(CountDifferent(frames[0], frames[2]), size_t(Width()) * Height() / 10);
	else
		EXPECT_EQ(CountDifferent(frames[0], frames[2]), 0u) << "the level's own lightmap is used as it is";
}

// Colour index 40 at full intensity is blended over the frame. Both corners and the centre must
// differ from the unblended view.
TEST_P(MapDrawerGLTest, FullscreenBlendCoversTheView)
{
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	MapState state(level_, resources_, Time());
	const std::vector<uint32_t> view = Render(*drawer, state, {Vec3(3.5f, 3.5f, 0.75f), 0.0f, 0.0f});
	Messages::FullscreenBlendEffectBirth blend{};
	blend.color_index = 40;
	blend.intensity = 255;
	state.ProcessFullscreenBlendEffectBirth(blend);
	drawer->DrawActiveFullscreenBlend(state);
	for (const auto& [x, y] : {std::pair{0, 0}, std::pair{Width() - 1, Height() - 1}, std::pair{Width() / 2, Height() / 2}})
		EXPECT_NE(ReadPixel(x, y), view[size_t(y) * Width() + x]) << x << ", " << y;
}

// The two lightmaps are one and the same object only in static mode. The coordinate query for
// index 65 must write 1 and 1 in dynamic mode and leave the prefilled 200, 201 in static mode.
TEST_P(MapDrawerGLTest, StaticLightingUsesTheLevelLightmapForBoth)
{
	MapLight light(resources_, context_, GetParam());
	light.SetMap(level_);
	EXPECT_EQ(light.GetFloorLightmap() == light.GetWallsLightmap(), !GetParam());
	EXPECT_FALSE(light.GetFloorLightmap()->IsEmpty());
	uint8_t coord[2] = {200, 201};
	light.GetStaticWallLightmapCoord(65, coord);
	if (GetParam())
		EXPECT_EQ(coord[0] * 1000 + coord[1], 1001);
	else
		EXPECT_EQ(coord[0] * 1000 + coord[1], 200201) << "left untouched";
}

// What unit 2 holds at each model draw: the texture and its format.
std::vector<std::pair<GLint, GLint>> g_unit2_at_draws;
// This holds the real glDrawElementsBaseVertex while RecordUnit2AndDraw is installed in its place.
PFNGLDRAWELEMENTSBASEVERTEXPROC g_draw_elements_base_vertex = nullptr;

// This replaces glDrawElementsBaseVertex. It notes the active unit, switches to unit 2, and reads
// the bound 2D texture and, if there is one, the internal format of its level 0. It then restores
// the active unit, so the drawer's later binds land where it expects, and forwards the call.
void RecordUnit2AndDraw(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base_vertex)
{
	GLint active = 0, texture = 0, format = 0;
	::glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
	glActiveTexture(GL_TEXTURE2);
	::glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
	if (texture != 0)
		::glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
	glActiveTexture(GLenum(active));
	g_unit2_at_draws.emplace_back(texture, format);
	g_draw_elements_base_vertex(mode, count, type, indices, base_vertex);
}

// A player's skin depends on its colour. Changing the colour must not leave something other than
// the GL_RGBA16I animation store bound on unit 2 at any model draw. That must hold both for the
// first frame with the new colour and for the one after it.
TEST_P(MapDrawerGLTest, NewPlayerColourLeavesTheAnimationStoreBound)
{
	settings_.SetInt("r_animations_storage", 2); // the store is a 2D texture on unit 2
	auto drawer = MakeDrawer();
	drawer->SetMap(level_);
	MapState state(level_, resources_, Time());
	const Camera camera{Vec3(3.5f, 3.5f, 0.75f), 0.0f, 0.0f};
	Messages::MonsterBirth birth{};
	birth.monster_id = 7;
	birth.initial_state.position = {int16_t(3.5f * 256), int16_t(5.5f * 256), 0};
	birth.initial_state.monster_type = 0; // a player: its skin depends on its colour
	birth.initial_state.body_parts_mask = 255;
	state.ProcessMonsterBirth(birth);

	struct RecordDraws
	{
		// This swaps the hook in on construction and puts the real function back on destruction.
		// The restore also runs when an ASSERT below returns early from the test.
		RecordDraws() { g_draw_elements_base_vertex = std::exchange(glDrawElementsBaseVertex, RecordUnit2AndDraw); }
		~RecordDraws() { glDrawElementsBaseVertex = g_draw_elements_base_vertex; }
	} record_draws;
	const auto draw_and_record = [&]
	{
		g_unit2_at_draws.clear();
		Render(*drawer, state, camera);
		// The set drops repeats, so frames compare by which textures were bound, not how often.
		return std::set(g_unit2_at_draws.begin(), g_unit2_at_draws.end());
	};
	const std::set<std::pair<GLint, GLint>> colour_0 = draw_and_record();
	// The colour sits in the flag bits above c_color_shift; here it is 3.
	birth.initial_state.flags = uint8_t(3 << Messages::MonsterState::c_color_shift);
	state.ProcessMonsterBirth(birth);
	ASSERT_EQ(state.GetMonsters().at(7).color, 3);
	const std::set<std::pair<GLint, GLint>> new_colour = draw_and_record();
	const std::set<std::pair<GLint, GLint>> known_colour = draw_and_record();

	ASSERT_FALSE(colour_0.empty());
	for (const auto& [texture, format] : new_colour)
		EXPECT_EQ(format, GL_RGBA16I) << "texture " << texture << " sampled as an animation store";
	EXPECT_EQ(new_colour, colour_0);
	EXPECT_EQ(known_colour, colour_0);
}

// testing::Bool() gives false and then true, named Static and Dynamic.
INSTANTIATE_TEST_SUITE_P(Lighting, MapDrawerGLTest, testing::Bool(),
	[](const testing::TestParamInfo<bool>& info) { return info.param ? "Dynamic" : "Static"; });

} // namespace
} // namespace Varkhold
