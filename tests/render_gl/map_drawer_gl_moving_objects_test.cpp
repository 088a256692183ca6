// Rockets, gibs, body parts, dynamic items, sprite objects and sprite effects in the OpenGL map drawer,
// with the same scene and expectations as the software drawer's test.

#include "drawers_gl_test_fixture.h"

#include "../render_soft/moving_objects_scene.h"

#include "render_gl/map_drawer_gl.h"
#include "resources/vfs.h"

#include "sample_data/sample_data.h"

namespace Varkhold
{
namespace
{

namespace Scene = MovingObjectsScene;

// Runs once with static and once with dynamic lighting; the parameter sets r_dynamic_lighting
// before each test builds its drawer.
class MapDrawerGLMovingObjectsTest : public TestSupport::DrawersGLTest, public testing::WithParamInterface<bool>
{
protected:
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		if (IsSkipped())
			return;
		// The sample archive is written into the working directory and loaded as base resources,
		// which the scene then extends.
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		const GameResourcesConstPtr base = LoadGameResources(std::make_shared<Vfs>("DRK.BIN", nullptr));
		ASSERT_NE(base, nullptr);
		resources_ = Scene::MakeResources(*base);
		settings_.SetBool("r_dynamic_lighting", GetParam());
	}

	void TearDown() override
	{
		// A skipped SetUp installed no shader callbacks, so the base TearDown and its error checks
		// are skipped too.
		if (!IsSkipped())
			DrawersGLTest::TearDown();
	}

	Scene::Picture ReadPicture() const
	{
		std::vector<uint8_t> rgba(size_t(Width()) * Height() * 4);
		::glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		Scene::Picture picture{uint32_t(Width()), uint32_t(Height()), {}};
		for (int y = 0; y < Height(); ++y)
			for (int x = 0; x < Width(); ++x)
			{
				const uint8_t* p = &rgba[(size_t(Height() - 1 - y) * Width() + x) * 4];
				// Magenta is the clear colour, so a pixel of exactly (255, 0, 255) counts as not
				// drawn; rows are flipped because glReadPixels starts at the bottom.
				const bool clear = p[0] == 255 && p[1] == 0 && p[2] == 255; // no colour of the scene
				picture.pixels.push_back({p[0], p[1], p[2], !clear});
			}
		return picture;
	}

	std::shared_ptr<GameResources> resources_;
};

TEST_P(MapDrawerGLMovingObjectsTest, EachKindShowsWhereAndHowItShould)
{
	MapDrawerGL drawer(settings_, resources_, context_);
	const Scene::View view = Scene::MakeView(settings_, uint32_t(Width()), uint32_t(Height()));
	Scene::CheckEveryCase(resources_, view, [&](const std::shared_ptr<const MapData>& map) { drawer.SetMap(map); },
		[&](const MapState& state, const std::string& name) {
			// Each case clears to magenta, draws with the scene's fixed camera and returns the
			// picture for the scene's shared checks.
			Clear(1.0f, 0.0f, 1.0f);
			drawer.Draw(state, view.view_matrix, Scene::c_camera, view.planes, 0);
			EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR)) << name; // also with no level models at all
			return ReadPicture();
		});
}

INSTANTIATE_TEST_SUITE_P(Lighting, MapDrawerGLMovingObjectsTest, testing::Bool(),
	[](const testing::TestParamInfo<bool>& info) { return info.param ? "Dynamic" : "Static"; });

} // namespace
} // namespace Varkhold
