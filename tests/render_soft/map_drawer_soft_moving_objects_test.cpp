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
	const std::shared_ptr<GameResources> resources = Scene::MakeResources(*resources_);
	color_table_ = MakeTestColorTable(resources->palette);
	CanaryFrame frame(320, 200);
	RenderingContextSoft context;
	context.viewport_size = {frame.Width(), frame.Height()};
	context.row_length = frame.Pitch();
	context.pixels = frame.Pixels();
	context.color_table = color_table_;
	MapDrawerSoft drawer(settings_, resources, context);
	const Scene::View view = Scene::MakeView(settings_, frame.Width(), frame.Height());

	for (const bool sprite_objects : {false, true})
	{
		const std::shared_ptr<const MapData> map = Scene::MakeMap(sprite_objects);
		drawer.SetMap(map);
		for (const Scene::Case& scene_case : Scene::Cases())
		{
			if (scene_case.sprite_objects != sprite_objects)
				continue;
			MapState state(map, resources, Time());
			const std::vector<Scene::Probe> probes = scene_case.run(state);
			ASSERT_FALSE(probes.empty()) << scene_case.name;
			frame.FillInside(c_canary);
			drawer.Draw(state, view.view_matrix, Scene::c_camera, view.planes, 0);

			Scene::Picture picture{frame.Width(), frame.Height(), {}};
			for (const uint32_t pixel : frame.Inside())
				picture.pixels.push_back({int(pixel & 0xFF), int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF),
					pixel != c_canary});
			for (const Scene::Probe& probe : probes)
				EXPECT_EQ(Scene::CheckProbe(picture, view, probe), "") << scene_case.name;
			EXPECT_EQ(frame.DamagedGuards(), 0u);
		}
	}
}

} // namespace
} // namespace Varkhold::MapDrawerSoftTests
