// Both map drawers over the same open level: what one shows of the sky and of
// alpha-tested models, the other shows too.

#include "drawers_gl_test_fixture.h"

#include "client/map_state.h"
#include "client/movement_controller.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "render_gl/map_drawer_gl.h"
#include "render_soft/map_drawer_soft.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"

#include "sample_data/image.h"
#include "sample_data/sample_data.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Varkhold
{
namespace
{

// WriteSky writes the sky picture under this directory, and SetUp passes the same path to Vfs.
constexpr const char* c_addon = "addon/";
constexpr const char* c_sky_name = "PARSKY.CEL";
// Sky column x has palette index c_sky_first_index + x, the same down the column.
constexpr int c_sky_width = 80;
// With SetUp's palette, the red channel equals the index, so red minus 10 gives the sky column.
// For example, red 45 is column 35.
constexpr uint8_t c_sky_first_index = 10;
// The index of the lower half of the quads' picture. The upper half is index 0.
constexpr uint8_t c_model_color = 200;
// This is the monsters_models entry that SetUp replaces with the two quads.
constexpr uint8_t c_monster_type = 1;

struct Camera
{
	Vec3 position;
	float yaw = 0.0f; // 0 looks along +y
	float pitch = 0.0f;
};

// Two upright quads side by side in the model's x-z plane, both two-sided, over a
// picture whose upper half is colour 0 and lower half c_model_color. Only the right
// quad (x > 0) is alpha-tested.
Model MakeTwoQuadsModel()
{
	// The model has one frame and one animation covering it.
	Model model;
	model.frames_count = 1;
	model.animations = {{0, 0, 1}};
	model.texture_width = 64;
	model.texture_height = 64;
	model.texture_data.assign(64 * 64, c_model_color);
	std::fill_n(model.texture_data.begin(), 64 * 32, uint8_t(0));
	const float z_bottom = 1.1f, z_top = 1.9f;
	for (const auto& [x0, x1, mask] : {std::tuple{-0.7f, -0.1f, uint8_t(0)}, std::tuple{0.1f, 0.7f, uint8_t(255)}})
	{
		const uint16_t k = uint16_t(model.vertices.size());
		// Each corner is given as x, z, u, v. The top edge has v = 0, so the picture's first rows,
		// which are colour 0, lie along the top of the quad.
		const float corners[4][4] = {{x0, z_top, 0, 0}, {x1, z_top, 1, 0}, {x1, z_bottom, 1, 1}, {x0, z_bottom, 0, 1}};
		for (const auto& [x, z, u, v] : corners)
		{
			// The third field is 0 for the left quad and 255 for the right; only the right one
			// must be alpha-tested.
			model.vertices.push_back({{u, v}, uint16_t(model.animations_vertices.size()), mask, 255});
			// Positions are stored as int16 in 1/2048 units: x 0.7 becomes 1433 and z 1.9 becomes
			// 3891. y stays 0, so the quad is flat in x-z.
			model.animations_vertices.push_back({{int16_t(x * 2048.0f), 0, int16_t(z * 2048.0f)}});
		}
		// The same two triangles appear in both windings, so each quad shows from either side.
		for (const uint16_t i : {2, 1, 0, 0, 3, 2, 0, 1, 2, 2, 3, 0})
			model.regular_triangles_indices.push_back(uint16_t(k + i));
	}
	model.frames_bounding_boxes = {{{-0.7f, 0.0f, z_bottom}, {0.7f, 0.0f, z_top}}};
	model.z_min = z_bottom;
	model.z_max = z_top;
	return model;
}

class MapDrawersParityTest : public TestSupport::DrawersGLTest, public testing::WithParamInterface<bool>
{
protected:
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		if (IsSkipped())
			return;
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		WriteSky();
		auto vfs = std::make_shared<Vfs>("DRK.BIN", c_addon);
		const GameResourcesConstPtr loaded = LoadGameResources(vfs);
		ASSERT_NE(loaded, nullptr);
		// A copy is made so the palette and the monster model can be changed, while the loaded
		// resources stay as they are.
		auto resources = std::make_shared<GameResources>(*loaded);
		// Every index its own colour: the red channel names the index.
		for (uint32_t i = 0; i < 256; ++i)
		{
			// Green runs opposite to red and blue is fixed, so no two indices share a colour.
			resources->palette[3 * i] = uint8_t(i);
			resources->palette[3 * i + 1] = uint8_t(255 - i);
			resources->palette[3 * i + 2] = 0x40;
		}
		ASSERT_GT(resources->monsters_models.size(), size_t(c_monster_type));
		resources->monsters_models[c_monster_type] = MakeTwoQuadsModel();
		resources_ = resources;

		// The level is the sample map 1, rebuilt by MakeOpenLevel. LoadMap must succeed here,
		// since its result is dereferenced.
		level_ = MakeOpenLevel(*MapLoader(vfs).LoadMap(1));
		settings_.SetBool("r_dynamic_lighting", GetParam());
		frame_ = std::make_unique<TestSupport::DrawersFrame>(uint32_t(Width()), uint32_t(Height()));
		for (uint32_t i = 0; i < 256; ++i)
		{
			const uint8_t* rgb = &resources_->palette[3 * i];
			// Entry 255 gets alpha 0; every other entry is opaque.
			frame_->SetColor(uint8_t(i), (i == 255 ? 0u : 0xFF000000u) | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]);
		}
	}

	void TearDown() override
	{
		if (!IsSkipped())
			DrawersGLTest::TearDown();
	}

	// The sky is 80 × 48. Each column is filled top to bottom with its own index, 10 to 89.
	static void WriteSky()
	{
		const std::filesystem::path common = std::filesystem::path(c_addon) / "COMMON";
		std::filesystem::create_directories(common);
		SampleData::Image sky(c_sky_width, 48, 0);
		for (int x = 0; x < c_sky_width; ++x)
			sky.FillRect(x, 0, 1, 48, uint8_t(c_sky_first_index + x));
		const std::vector<uint8_t> bytes = SampleData::EncodeCel(sky);
		// The unnamed ofstream closes at the end of this statement, so the file is complete before
		// SetUp opens the Vfs.
		std::ofstream(common / c_sky_name, std::ios::binary)
			.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	}

	// The sample level with no walls, no ceiling, no objects, the custom sky and, as level
	// model 0, the two quads standing at (32, 32).
	static MapDataConstPtr MakeOpenLevel(const MapData& sample)
	{
		// With every ceiling cell empty, the sky shows from anywhere, and no wall or object stands
		// in front of it.
		auto map = std::make_shared<MapData>(sample);
		map->static_walls.clear();
		map->dynamic_walls.clear();
		map->items.clear();
		map->monsters.clear();
		map->procedures.clear();
		map->links.clear();
		std::fill(std::begin(map->ceiling_textures), std::end(map->ceiling_textures), MapData::c_empty_floor_texture_id);
		// snprintf stays inside the fixed name array and terminates the string.
		std::snprintf(map->sky_texture_name, sizeof(map->sky_texture_name), "%s", c_sky_name);
		map->models = {MakeTwoQuadsModel()};
		map->models_description.resize(1);
		map->models_description[0].params[0] = 0; // an ordinary model, no sprite
		map->models_description[0].cast_shadow = false;
		map->static_models = {{32.0f, 32.0f, 0.0f, 0, 0, 0}};
		return map;
	}

	// Without the model, the static model 0 state is replaced with model id 255. MakeState(false)
	// gives the background the quads are compared against.
	MapState MakeState(bool with_model) const
	{
		MapState state(level_, resources_, Time());
		if (!with_model)
		{
			Messages::StaticModelState hide{};
			hide.static_model_index = 0;
			hide.model_id = 255; // none
			state.ProcessStaticModelState(hide);
		}
		return state;
	}

	struct View
	{
		Mat4 matrix;
		ViewClipPlanes planes;
	};

	View MakeView(const Camera& camera)
	{
		MovementController controller(settings_, Vec3(camera.pitch, 0.0f, camera.yaw), float(Width()) / float(Height()));
		View view;
		view.matrix = controller.GetViewRotationAndProjectionMatrix();
		controller.GetViewClipPlanes(camera.position, view.planes);
		return view;
	}

	// Both renderers' pictures, 0xRRGGBB, rows from the top: [0] software, [1] OpenGL.
	std::array<std::vector<uint32_t>, 2> RenderBoth(const MapState& state, const Camera& camera)
	{
		// Both drawers are made only once, on the first call, and both get the fixture's level.
		if (!soft_)
		{
			RenderingContextSoft soft_context = frame_->Context();
			soft_context.component_positions = {2, 1, 0, 3};
			soft_ = std::make_unique<MapDrawerSoft>(settings_, resources_, soft_context);
			soft_->SetMap(level_);
			gl_ = std::make_unique<MapDrawerGL>(settings_, resources_, context_);
			gl_->SetMap(level_);
		}
		const View view = MakeView(camera);
		// Both pictures start from black: the software frame is cleared to opaque black, and the
		// window is cleared with ClearBlack.
		frame_->Clear(0xFF000000);
		soft_->Draw(state, view.matrix, camera.position, view.planes, 0);
		ClearBlack();
		gl_->Draw(state, view.matrix, camera.position, view.planes, 0);

		std::array<std::vector<uint32_t>, 2> out;
		std::vector<uint8_t> rgba(size_t(Width()) * Height() * 4);
		::glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		for (int y = 0; y < Height(); ++y)
			for (int x = 0; x < Width(); ++x)
			{
				const uint8_t* p = &rgba[(size_t(Height() - 1 - y) * Width() + x) * 4];
				// Alpha is masked off the software pixel, so both pictures are plain 0xRRGGBB and
				// can be compared directly.
				out[0].push_back(frame_->At(uint32_t(x), uint32_t(y)) & 0xFFFFFF);
				out[1].push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
			}
		// PARITY_DUMP is a file prefix; the two pictures are written as prefix_soft.ppm and
		// prefix_gl.ppm.
		if (const char* dump = std::getenv("PARITY_DUMP"))
			for (size_t r = 0; r < 2; ++r)
				Dump(std::string(dump) + (r == 0 ? "_soft.ppm" : "_gl.ppm"), out[r]);
		return out;
	}

	void Dump(const std::string& path, const std::vector<uint32_t>& pixels) const
	{
		std::ofstream out(path, std::ios::binary);
		out << "P6\n" << Width() << " " << Height() << "\n255\n";
		for (const uint32_t pixel : pixels)
			out.put(char(pixel >> 16)).put(char(pixel >> 8)).put(char(pixel));
	}

	// Screen pixel (column, row from the top) of a world point.
	std::pair<int, int> ScreenPoint(const Camera& camera, const Vec3& point)
	{
		Mat4 translate;
		translate.Translate(-camera.position);
		// The eye is translated to the origin first, then the view rotation and projection are
		// applied, using the row-vector order of point * m.
		const Mat4 m = translate * MakeView(camera).matrix;
		const Vec3 p = point * m;
		// w is the fourth output component, taken from the matrix's last column.
		const float w = point.x * m[3] + point.y * m[7] + point.z * m[11] + m[15];
		// Normalised x in [-1, 1] maps to columns 0..Width(); y is flipped so rows count from the
		// top. For example, x/w = 0 gives column Width() / 2.
		return {int((p.x / w + 1.0f) * 0.5f * float(Width())), int((1.0f - p.y / w) * 0.5f * float(Height()))};
	}

	GameResourcesConstPtr resources_;
	MapDataConstPtr level_;
	std::unique_ptr<TestSupport::DrawersFrame> frame_;
	// Made by the first picture, for the fixture's level; the OpenGL one goes before the window.
	std::unique_ptr<MapDrawerSoft> soft_;
	std::unique_ptr<MapDrawerGL> gl_;
};

// The eye is at the middle of the open level, looking up at pitch 0.45, at five yaws. Along the
// middle row, both renderers must show sky, and their sky columns may differ by more than one in
// fewer than 1/50 of the pixels.
TEST_P(MapDrawersParityTest, SkyGoesAroundTheHorizonAlike)
{
	const MapState state = MakeState(false);
	for (const float yaw : {0.0f, 0.9f, 2.2f, 3.7f, 5.1f})
	{
		const Camera camera{Vec3(32.0f, 32.0f, 1.0f), yaw, 0.45f};
		const std::array<std::vector<uint32_t>, 2> pictures = RenderBoth(state, camera);
		// The sky column each renderer shows along the middle row.
		size_t apart = 0;
		const int y = Height() / 2;
		for (int x = 0; x < Width(); ++x)
		{
			const int column[2] = {int(pictures[0][size_t(y) * Width() + x] >> 16) - c_sky_first_index,
				int(pictures[1][size_t(y) * Width() + x] >> 16) - c_sky_first_index};
			ASSERT_TRUE(column[0] >= 0 && column[0] < c_sky_width && column[1] >= 0 && column[1] < c_sky_width)
				<< "yaw " << yaw << ", x " << x << ": " << column[0] << " " << column[1];
			const int d = std::abs(column[0] - column[1]);
			// The distance wraps around the 80 columns: columns 0 and 79 give d = 79 and a wrapped
			// distance of 1, which still counts as alike.
			apart += std::min(d, c_sky_width - d) > 1 ? 1 : 0;
		}
		EXPECT_LT(apart, size_t(Width()) / 50) << "yaw " << yaw;
	}
}

// Which of four spots of the two quads differ from the picture drawn without them.
struct QuadSpots
{
	// The spots are the upper (colour 0) and lower (c_model_color) halves of the left quad, which
	// is not alpha-tested, and of the right quad, which is.
	bool unflagged_color_0, unflagged_color, flagged_color_0, flagged_color;
};

TEST_P(MapDrawersParityTest, OnlyFlaggedTrianglesAreAlphaTested)
{
	// The eye is 2.5 in front of the quads at y = 32, level with their middle at z 1.5.
	const Camera camera{Vec3(32.0f, 29.5f, 1.5f), 0.0f, 0.0f};
	// Quarter heights of the quads: the colour-0 half on top.
	const auto spot = [&](float x, float z) { return ScreenPoint(camera, Vec3(32.0f + x, 32.0f, z)); };
	// x = ±0.4 is the middle of each quad. z 1.7 falls in the colour-0 upper half and z 1.3 in the
	// lower half.
	const std::pair<int, int> spots[4] = {spot(-0.4f, 1.7f), spot(-0.4f, 1.3f), spot(0.4f, 1.7f), spot(0.4f, 1.3f)};
	const auto look = [&](const std::array<std::vector<uint32_t>, 2>& with, const std::array<std::vector<uint32_t>, 2>& without,
						  size_t r)
	{
		bool changed[4];
		for (size_t i = 0; i < 4; ++i)
		{
			// The spots are assumed to lie on screen; row times Width() plus column indexes the
			// picture.
			const size_t at = size_t(spots[i].second) * Width() + size_t(spots[i].first);
			changed[i] = with[r][at] != without[r][at];
		}
		return QuadSpots{changed[0], changed[1], changed[2], changed[3]};
	};

	// As a level model, then as a monster (another shader pair).
	const std::array<std::vector<uint32_t>, 2> background = RenderBoth(MakeState(false), camera);
	MapState monster_state = MakeState(false);
	Messages::MonsterBirth birth{};
	birth.monster_id = 9;
	birth.initial_state.position = {int16_t(32 * 256), int16_t(32 * 256), 0};
	birth.initial_state.angle = AngleToMessageAngle(c_pi * 1.5f); // monsters turn by a further quarter
	birth.initial_state.monster_type = c_monster_type;
	birth.initial_state.body_parts_mask = 255;
	monster_state.ProcessMonsterBirth(birth);
	ASSERT_EQ(monster_state.GetMonsters().size(), 1u);

	const MapState model_state = MakeState(true);
	// The same four checks apply to the level model and to the monster, for each renderer.
	for (const MapState* state : std::array<const MapState*, 2>{&model_state, &monster_state})
	{
		const std::array<std::vector<uint32_t>, 2> pictures = RenderBoth(*state, camera);
		for (size_t r = 0; r < 2; ++r)
		{
			const QuadSpots seen = look(pictures, background, r);
			const char* what = r == 0 ? "software, " : "OpenGL, ";
			const char* kind = state == &monster_state ? "monster" : "level model";
			EXPECT_TRUE(seen.unflagged_color_0) << what << kind << ": colour 0 of an unflagged triangle is drawn";
			EXPECT_TRUE(seen.unflagged_color) << what << kind;
			EXPECT_FALSE(seen.flagged_color_0) << what << kind << ": colour 0 of a flagged triangle lets the sky through";
			EXPECT_TRUE(seen.flagged_color) << what << kind;
		}
	}
}

// As in the other suite, false runs static lighting and true dynamic lighting.
INSTANTIATE_TEST_SUITE_P(Lighting, MapDrawersParityTest, testing::Bool(),
	[](const testing::TestParamInfo<bool>& info) { return info.param ? "Dynamic" : "Static"; });

} // namespace
} // namespace Varkhold
