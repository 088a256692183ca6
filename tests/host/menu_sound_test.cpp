#include "menu_test_fixture.h"

#include "../render_soft/drawers_test_frame.h"
#include "sound/sound_engine.h"

namespace Varkhold::MenuTest
{

namespace
{

// The menus over a real sound engine (SDL's dummy audio driver) with the sample
// archive's menu sounds. Sources fill in order until the engine ticks, so they
// list the sounds played.
class MenuSoundTest : public MenuFixture
{
protected:
	MenuSoundTest() : resources_(TestSupport::LoadSampleResources()) {}

	void StartSound() { sound_engine_ = std::make_shared<Sound::SoundEngine>(settings_, resources_); }

	std::vector<uint32_t> PlayedSounds() const
	{
		std::vector<uint32_t> played;
		for (const Sound::Source& source : sound_engine_->GetSources())
			if (!source.is_free)
			{
				EXPECT_TRUE(source.head_relative);
				played.push_back(source.sound_id);
			}
		return played;
	}

	std::shared_ptr<const GameResources> resources_;
};

} // namespace

TEST_F(MenuSoundTest, PagesPlayTheMenuSounds)
{
	StartSound();
	Press({KeyCode::Down, KeyCode::Up, KeyCode::Escape, KeyCode::Escape}); // move twice, close, open
	Press({KeyCode::Up, KeyCode::Up, KeyCode::Enter}); // to the options page
	PressTimes(KeyCode::Down, 8);
	Press({KeyCode::Right, KeyCode::Left}); // a slider
	Press({KeyCode::Up, KeyCode::Enter}); // a switch
	EXPECT_EQ(PlayedSounds(), (std::vector<uint32_t>{4, 4, 3, 3, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 4, 5}));
}

TEST_F(MenuSoundTest, MenuReadsTheHostsSoundEngineAtEveryUse)
{
	// Built without sound: keys play nothing and break nothing.
	GetMenu();
	Press({KeyCode::Down, KeyCode::Escape});
	// The engine made afterwards is the one the pages play through.
	StartSound();
	Press({KeyCode::Escape, KeyCode::Enter});
	EXPECT_EQ(PlayedSounds(), (std::vector<uint32_t>{3, 5}));
	sound_engine_.reset();
	Press({KeyCode::Up});
}

} // namespace Varkhold::MenuTest
