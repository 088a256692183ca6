/*
 * Runs the sound engine over the fixture's archive and the level from MakeMap to check sounds tied
 * to a level: the ambient sound of the cell under the head, looped sounds of static objects, and
 * the level's own sounds. A last case runs over the real sample archive. Cases move the manual
 * clock and call SetHeadPosition, UpdateObjectsSounds and Tick in turn. They then read sources
 * from the engine and channel copies from the driver.
 */
#include "sound_engine_fixture.h"

#include "resources/map_loader.h"
#include "sample_data/sample_data.h"

namespace Varkhold::Sound
{

namespace
{

// The default value of the s_volume setting, which the last test asserts.
constexpr float c_default_volume = 0.5f;
// Head positions in cells (5, 5), (6, 5) and (7, 5), which MakeMap maps to ambient 3, ambient 5
// and the undefined index 200.
constexpr Vec3 c_in_ambient_3(5.5f, 5.5f, 0.75f);
constexpr Vec3 c_in_ambient_5(6.5f, 5.5f, 0.75f);
constexpr Vec3 c_in_ambient_200(7.5f, 5.5f, 0.75f);

} // namespace

TEST_F(SoundEngineFixture, AmbientSoundOfTheCellFadesOnALoopedHeadSource)
{
	engine_->SetMap(MakeMap());
	EXPECT_EQ(log_->CountStartingWith("Loading sounds for map"), 1u);
	engine_->SetHeadPosition(c_in_ambient_3, 0.0f, 0.0f);
	// The first tick starts the ambient sound with a zero channel volume, so it fades in rather
	// than starting loud.
	engine_->Tick();
	const Source* const source = FindSource(c_first_ambient_sound + 3);
	ASSERT_NE(source, nullptr);
	const uint32_t index = uint32_t(source - engine_->GetSources().data());
	EXPECT_TRUE(source->looped);
	EXPECT_TRUE(source->head_relative);
	EXPECT_TRUE(GetChannel(index).looped);
	EXPECT_EQ(GetChannel(index).volume[0], 0.0f);

	clock_.Advance(0.25);
	engine_->SetHeadPosition(c_in_ambient_3, 0.0f, 0.0f);
	engine_->Tick();
	EXPECT_NEAR(GetChannel(index).volume[0], 0.6f * 0.5f * c_default_volume, 1e-5f);
	EXPECT_NEAR(GetChannel(index).volume[1], 0.6f * 0.5f * c_default_volume, 1e-5f);

	// Into the next cell: the old sound fades out, then the same source plays the new one from its start.
	SetChannelPosition(index, c_long_sound_bytes - 1000);
	// The channel was just placed 1000 bytes before the sound's end. A position below half after
	// the switch therefore shows that the new sound restarted rather than continuing.
	clock_.Advance(0.25);
	engine_->SetHeadPosition(c_in_ambient_5, 0.0f, 0.0f);
	engine_->Tick();
	EXPECT_EQ(source->sound_id, c_first_ambient_sound + 5);
	EXPECT_LT(GetChannel(index).position, c_long_sound_bytes / 2);
	EXPECT_EQ(GetChannel(index).volume[0], 0.0f);

	// A cell naming no ambient sound of the level is silent.
	clock_.Advance(1.0);
	engine_->SetHeadPosition(c_in_ambient_200, 0.0f, 0.0f);
	engine_->Tick();
	EXPECT_EQ(CountUsedSources(), 0u);
	EXPECT_FALSE(GetChannel(index).is_active);
}

TEST_F(SoundEngineFixture, NearestObjectSoundPlaysAtTheObject)
{
	const std::shared_ptr<MapData> map = MakeMap();
	// The kind-1 model carries ambient sound 4 and stands two units right of the head at (18, 20);
	// the kind-0 model is farther away at (30, 20). Two update rounds a quarter second apart let
	// the sound start and fade in.
	map->models_description = {SoundTestWorld::ModelKindWithSound(0), SoundTestWorld::ModelKindWithSound(4)};
	map->static_models = {SoundTestWorld::StaticModelAt(30, 20, 0), SoundTestWorld::StaticModelAt(20, 20, 1)};
	engine_->SetMap(map);
	const MapState map_state(map, resources_, clock_.Now());

	for (int i = 0; i < 2; ++i)
	{
		engine_->SetHeadPosition(Vec3(18, 20, 0.75f), 0.0f, 0.0f);
		engine_->UpdateObjectsSounds(map_state);
		engine_->Tick();
		clock_.Advance(0.25);
	}
	const Source* const source = FindSource(c_first_ambient_sound + 4);
	ASSERT_NE(source, nullptr);
	EXPECT_TRUE(source->looped);
	EXPECT_FALSE(source->head_relative);
	EXPECT_EQ(source->pos, Vec3(20, 20, 0));
	const Channel channel = GetChannel(uint32_t(source - engine_->GetSources().data()));
	EXPECT_GT(channel.volume[1], channel.volume[0]); // the object is to the right
	EXPECT_GT(channel.volume[0], 0.0f);
	EXPECT_LE(channel.volume[1], 0.6f * 0.5f * c_default_volume);
}

TEST_F(SoundEngineFixture, LevelSoundsFollowTheLevel)
{
	const std::shared_ptr<MapData> map = MakeMap();
	engine_->SetMap(map);
	engine_->PlayHeadSound(80);
	engine_->Tick();
	// Level sound 80 is map_sounds[0], with base volume 64, so it plays at 64/128 of the default
	// volume.
	EXPECT_NEAR(GetChannel(0).volume[0], 64.0f / 128.0f * c_default_volume, 1e-6f);

	// Leaving the level stops everything but keeps its sounds, at normal volume.
	engine_->SetMap(nullptr);
	EXPECT_EQ(CountUsedSources(), 0u);
	EXPECT_FALSE(GetChannel(0).is_active);
	engine_->PlayHeadSound(80);
	engine_->Tick();
	EXPECT_NEAR(GetChannel(0).volume[0], c_default_volume, 1e-6f);

	// The same level again loads nothing; another one replaces the sounds.
	engine_->SetMap(map);
	engine_->SetMap(map);
	EXPECT_EQ(log_->CountStartingWith("Loading sounds for map"), 2u);
	EXPECT_EQ(CountUsedSources(), 0u);
	// An empty MapData counts as a new level: sounds reload, and neither level sound 80 nor
	// ambient sound 3 exists, so neither request takes a source.
	engine_->SetMap(std::make_shared<MapData>());
	EXPECT_EQ(log_->CountStartingWith("Loading sounds for map"), 3u);
	engine_->PlayHeadSound(80);
	engine_->PlayHeadSound(c_first_ambient_sound + 3);
	EXPECT_EQ(CountUsedSources(), 0u);
}

TEST(SoundEngineSampleDataTest, SampleGameSoundsLoadAndPlay)
{
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	const auto vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
	const GameResourcesConstPtr resources = LoadGameResources(vfs);
	MapLoader map_loader(vfs);
	const MapDataConstPtr map = map_loader.LoadMap(1);
	ASSERT_NE(map, nullptr);
	SoundTestWorld::ManualClock clock;
	Settings settings("Varkhold.cfg");

	TestFixtures::LogCapture log;
	SoundEngine engine(settings, resources);
	engine.SetMap(map);
	EXPECT_EQ(log.CountStartingWith("Can not load"), 0u);
	EXPECT_EQ(log.Warnings(), 0u);
	ASSERT_EQ(log.CountStartingWith("Total "), 1u);
	// With no load failures, the "Total" line is the fourth log line, and it must report some
	// sounds.
	EXPECT_NE(log.lines[3], "Total 0 sounds. Sound data size: 0kb");

	const MapState map_state(map, resources, clock.Now());
	// Requests every global sound, then walks the head across the level for ten ticks with
	// changing angles. This only checks that the engine keeps running and leaves s_volume at its
	// default.
	for (uint32_t i = 0; i < c_max_global_sounds; ++i)
		engine.PlayWorldSound(i, Vec3(10, 10, 0));
	for (uint32_t i = 0; i < 10; ++i)
	{
		engine.SetHeadPosition(Vec3(1.0f + 6.0f * float(i), 8, 0.75f), 0.3f * float(i), 0.1f);
		engine.UpdateObjectsSounds(map_state);
		engine.Tick();
		clock.Advance(0.1);
	}
	EXPECT_GT(engine.GetSources().size(), 0u);
	EXPECT_EQ(settings.GetFloat("s_volume"), c_default_volume);
}

} // namespace Varkhold::Sound
