// Rockets, gibs, body parts, dynamic items, sprite objects and sprite effects in the software map drawer.

#include "map_drawer_soft_test_fixture.h"
#include "moving_objects_scene.h"

namespace Varkhold::MapDrawerSoftTests
{
namespace
{

namespace Scene = MovingObjectsScene;

class MapDrawerSoftMovingObjectsTest : public MapDrawerSoftTest
{
};

TEST_F(MapDrawerSoftMovingObjectsTest, EachKindShowsWhereAndHowItShould)
{
	// Scene::MakeResources derives the scene's resources from the fixture's, and the colour table
	// is rebuilt from their palette so the drawer and the unpacked picture use the same colours.
	const std::shared_ptr<GameResources> resources = Scene::MakeResources(*resources_);
	color_table_ = MakeTestColorTable(resources->palette);
	CanaryFrame frame(320, 200);
	RenderingContextSoft context;
	context.viewport_size = {frame.Width(), frame.Height()};
	context.row_length = frame.Pitch();
	context.pixels = frame.Pixels();
	context.color_table = color_table_;
	// The context points into frame, which is declared first and so outlives the drawer that
	// writes through it.
	MapDrawerSoft drawer(settings_, resources, context);
	const Scene::View view = Scene::MakeView(settings_, frame.Width(), frame.Height());

	Scene::CheckEveryCase(resources, view, [&](const std::shared_ptr<const MapData>& map) { drawer.SetMap(map); },
		[&](const MapState& state, const std::string& name) {
			// Refilling with canary before each state lets the picture mark a pixel as drawn only
			// when the drawer changed it; its bytes unpack as red low, then green, then blue, the
			// layout MakeTestColorTable builds.
			frame.FillInside(c_canary);
			drawer.Draw(state, view.view_matrix, Scene::c_camera, view.planes, 0);
			EXPECT_EQ(frame.DamagedGuards(), 0u) << name;
			Scene::Picture picture{frame.Width(), frame.Height(), {}};
			for (const uint32_t pixel : frame.Inside())
				picture.pixels.push_back({int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF),
					pixel != c_canary});
			return picture;
		});
}

} // namespace
} // namespace Varkhold::MapDrawerSoftTests
