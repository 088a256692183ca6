#include "menu_test_fixture.h"

#include "../render_soft/drawers_test_frame.h"
#include "render_soft/drawers_factory_soft.h"

namespace Varkhold::MenuTest
{

namespace
{

// Every page of the tree, as the key presses from the main menu at start-up reach them.
std::vector<std::vector<KeyCode>> PagePaths()
{
	using K = KeyCode;
	return {
		{},
		{K::Enter},
		{K::Down, K::Enter},
		{K::Down, K::Enter, K::Enter},
		{K::Down, K::Enter, K::Down, K::Enter},
		{K::Down, K::Enter, K::Down, K::Down, K::Enter},
		{K::Down, K::Down, K::Enter},
		{K::Up, K::Up, K::Enter},
		{K::Up, K::Up, K::Enter, K::Enter},
		{K::Up, K::Up, K::Enter, K::Down, K::Enter},
		{K::Up, K::Up, K::Enter, K::Down, K::Down, K::Enter},
		{K::Up, K::Enter},
	};
}

} // namespace

// The pages through the software drawers over the sample archive: every page
// draws inside the frame at the smallest window and at larger ones.
TEST(MenuSoftDrawing, EveryPageDrawsInsideTheFrame)
{
	const std::shared_ptr<const GameResources> resources = TestSupport::LoadSampleResources();
	Settings settings("menu_soft.cfg");
	settings.SetBool("r_software_rendering", true);
	settings.SetString("cl_name", std::string(40, 'W').c_str());
	RecordingHost host(settings);
	host.single_player = true;
	host.comments[4].fill('W');
	const std::shared_ptr<Sound::SoundEngine> no_sound;

	for (const auto& [width, height] : {std::pair{320u, 200u}, std::pair{333u, 211u}, std::pair{1280u, 800u}})
	{
		TestSupport::DrawersFrame frame(width, height);
		DrawersFactorySoft factory(settings, resources, frame.Context());
		const auto drawers = std::make_shared<SharedDrawers>(factory);
		for (const std::vector<KeyCode>& path : PagePaths())
		{
			Menu menu(host, drawers, no_sound);
			SystemEvents events;
			for (const KeyCode key : path)
				events.push_back(Key(key));
			menu.ProcessEvents(events);
			ASSERT_TRUE(menu.IsActive());
			frame.Clear();
			menu.Draw();
			EXPECT_GT(frame.CountChanged(), 1000u) << width << " page " << path.size();
			frame.ExpectGuardsIntact();
		}
	}
}

} // namespace Varkhold::MenuTest
