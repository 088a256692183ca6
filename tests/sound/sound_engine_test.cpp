/*
 * Checks the core behaviour of the sound engine on the fixture. It covers what the engine loads at
 * start and which requests it ignores. It checks that source i feeds driver channel i, and how
 * finished or exhausted sources are freed and reused. It checks how distance, direction and
 * s_volume shape channel volumes, how one-time sounds replace each other and how monster sounds
 * follow their monster. Tests issue play requests, call Tick to push source state into channels
 * and read channels back through the fixture's locked copies.
 */
#include "sound_engine_fixture.h"

#include "common/log.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace Varkhold::Sound
{

namespace
{

using SoundTestWorld::AddMonster;
using SoundTestWorld::KillMonster;
using SoundTestWorld::MoveMonster;

// The default s_volume. A sound with base volume 128 at the head plays at exactly this value.
constexpr float c_default_volume = 0.5f;

// Builds a monster entry keyed by id; the type goes into monster_id.
MapState::MonstersContainer::value_type MonsterRecord(uint16_t id, uint8_t type, const Vec3& pos)
{
	MapState::Monster monster;
	monster.monster_id = type;
	monster.pos = pos;
	return {id, monster};
}

} // namespace

TEST_F(SoundEngineFixture, LoadsGlobalAndMonsterSoundsAtStart)
{
	const std::vector<std::string>& lines = log_->lines;
	ASSERT_EQ(lines.size(), 5u);
	EXPECT_TRUE(lines[0].starts_with("Open audio device: "));
	EXPECT_EQ(lines[1], "Start loading sounds");
	EXPECT_EQ(lines[2], "Can not load \"MISSING.RAW\"");
	EXPECT_EQ(lines[3], "End loading sounds");
	// Two long raw sounds, a 16-bit WAV and the seven sounds of the only monster below type 24.
	const uint64_t bytes = 2 * c_long_sound_bytes + 2 * c_wav_samples + 7 * c_monster_sound_bytes;
	EXPECT_EQ(lines[4], "Total 10 sounds. Sound data size: " + std::to_string(bytes >> 10) + "kb");
	EXPECT_EQ(CountUsedSources(), 0u);
}

TEST_F(SoundEngineFixture, RequestsOutOfRangeOrWithoutSoundAreIgnored)
{
	const auto monster = MonsterRecord(5, c_monster_type, Vec3(1, 2, 0));
	engine_->PlayWorldSound(150, Vec3()); // a monster sound has no fixed place
	engine_->PlayWorldSound(c_missing_sound, Vec3());
	engine_->PlayWorldSound(80, Vec3()); // no level sounds yet
	engine_->PlayHeadSound(c_max_sounds);
	engine_->PlayHeadSound(0xFFFFFFFFu);
	engine_->PlayHeadSound(1); // no name
	engine_->PlayMonsterSound(monster, 8);
	engine_->PlayMonsterSound(monster, 7); // the model has seven sounds: 0 to 6
	// Type 24 is past the models that have sound identifiers, even though the fixture holds 26
	// models.
	engine_->PlayMonsterSound(MonsterRecord(5, 24, Vec3()), 0);
	engine_->PlayMonsterSound(MonsterRecord(5, 0, Vec3()), 0); // a type without sounds
	engine_->PlayMonsterLinkedSound(monster, c_max_sounds);
	engine_->PlayMonsterLinkedSound(monster, c_missing_sound);
	engine_->PlayOneTimeSound("NOPE.RAW");
	engine_->Tick();
	EXPECT_EQ(CountUsedSources(), 0u);

	// Monster sound ids are spaced eight per type, so type 1, index 6 is c_first_monster_sound +
	// 14, and it plays as a head sound. Both valid requests take a source at once, before any
	// tick.
	engine_->PlayHeadSound(c_first_monster_sound + 8 * c_monster_type + 6);
	engine_->PlayMonsterLinkedSound(monster, c_menu_sound);
	EXPECT_EQ(CountUsedSources(), 2u);
}

TEST_F(SoundEngineFixture, SourcesTakeTheFirstFreeSlotAndFeedTheirChannel)
{
	engine_->PlayHeadSound(c_menu_sound);
	engine_->PlayWorldSound(c_loud_sound, Vec3(1, 2, 3));
	const auto monster = MonsterRecord(9, c_monster_type, Vec3(4, 5, 6));
	engine_->PlayMonsterSound(monster, 3);
	engine_->Tick();

	// Sources fill slots in request order. World sounds carry object id 0; monster sounds carry
	// the monster's id.
	const auto sources = engine_->GetSources();
	EXPECT_TRUE(sources[0].head_relative);
	EXPECT_EQ(sources[0].sound_id, c_menu_sound);
	EXPECT_FALSE(sources[1].head_relative);
	EXPECT_EQ(sources[1].pos, Vec3(1, 2, 3));
	EXPECT_EQ(sources[1].object_id, 0u);
	EXPECT_EQ(sources[2].sound_id, c_first_monster_sound + 8 * c_monster_type + 3);
	EXPECT_EQ(sources[2].pos, Vec3(4, 5, 6));
	EXPECT_EQ(sources[2].object_id, 9u);

	for (uint32_t i = 0; i < 3; ++i)
	{
		const Channel channel = GetChannel(i);
		EXPECT_TRUE(channel.is_active);
		EXPECT_FALSE(channel.looped);
		ASSERT_NE(channel.src_sound_data, nullptr);
	}
	EXPECT_EQ(GetChannel(0).src_sound_data->samples_count, c_long_sound_bytes);
	EXPECT_EQ(GetChannel(2).src_sound_data->samples_count, c_monster_sound_bytes);
	EXPECT_FALSE(GetChannel(3).is_active);
}

TEST_F(SoundEngineFixture, FullSourcesDropRequestsAndTheAmbientSound)
{
	SoundTestWorld::ManualClock& clock = clock_;
	engine_->SetMap(MakeMap());
	// One request more than there are sources: the last one is dropped, so the last slot holds
	// request c_max_sources - 1.
	for (uint32_t i = 0; i < c_max_sources + 1; ++i)
		engine_->PlayWorldSound(c_menu_sound, Vec3(float(i), 0, 0));
	EXPECT_EQ(CountUsedSources(), c_max_sources);
	EXPECT_EQ(engine_->GetSources()[c_max_sources - 1].pos, Vec3(float(c_max_sources - 1), 0, 0));

	// The ambient sound of cell (5, 5) finds no free source, and neither does the one-time sound
	// that follows.
	engine_->SetHeadPosition(Vec3(5.5f, 5.5f, 0.75f), 0.0f, 0.0f);
	clock.Advance(0.1);
	engine_->SetHeadPosition(Vec3(5.5f, 5.5f, 0.75f), 0.0f, 0.0f);
	engine_->Tick();
	EXPECT_EQ(FindSource(c_first_ambient_sound + 3), nullptr);
	engine_->PlayOneTimeSound("VOICE1.RAW");
	EXPECT_EQ(CountUsedSources(), c_max_sources);

	// Once a sound ends the ambient sound gets its source.
	SetChannelPosition(4, c_long_sound_bytes);
	engine_->Tick();
	EXPECT_TRUE(engine_->GetSources()[4].is_free);
	engine_->Tick();
	EXPECT_EQ(FindSource(c_first_ambient_sound + 3), &engine_->GetSources()[4]);
}

TEST_F(SoundEngineFixture, FinishedSoundFreesItsSourceAndChannel)
{
	engine_->PlayWorldSound(c_menu_sound, Vec3());
	engine_->PlayWorldSound(c_loud_sound, Vec3());
	engine_->Tick();
	// The tick that sees the end frees the source and clears the channel's active flag and data
	// pointer, while the other sound keeps playing.
	SetChannelPosition(0, c_long_sound_bytes);
	engine_->Tick();
	EXPECT_TRUE(engine_->GetSources()[0].is_free);
	EXPECT_FALSE(GetChannel(0).is_active);
	EXPECT_EQ(GetChannel(0).src_sound_data, nullptr);
	EXPECT_FALSE(engine_->GetSources()[1].is_free);
	EXPECT_TRUE(GetChannel(1).is_active);

	engine_->StopAllSounds();
	EXPECT_EQ(CountUsedSources(), 0u);
	EXPECT_FALSE(GetChannel(1).is_active);
}

TEST_F(SoundEngineFixture, VolumesByDistanceDirectionAndSettings)
{
	// The head sound with base volume 255 gets 255/128 of the default, about 0.996, with no
	// direction effect. A world sound exactly at the head plays at the plain default.
	engine_->SetHeadPosition(Vec3(10, 10, 1), 0.0f, 0.0f);
	engine_->PlayHeadSound(c_loud_sound);
	engine_->PlayWorldSound(c_menu_sound, Vec3(10, 18, 1)); // 8 straight ahead
	engine_->PlayWorldSound(c_menu_sound, Vec3(10, 10, 1)); // at the head
	engine_->PlayWorldSound(c_menu_sound, Vec3(12, 10, 1)); // 2 to the right
	engine_->PlayWorldSound(c_wav_sound, Vec3(10, 10.5f, 1)); // base volume 64, near
	engine_->Tick();

	// For the sound 8 ahead, sin 10° ≈ 0.174 gives (0.156 + 1.1) × 0.25 ≈ 0.314 before the 0.5
	// default. For the sound 2 to the right, cos 10° ≈ 0.985 gives the right ear min(1, 1.986 ×
	// 0.7) = 1 and the left ear (1.1 − 0.886) × 0.7 ≈ 0.150.
	const float ahead = (0.9f * std::sin(10.0f * 3.14159265f / 180.0f) + 1.1f) * 0.25f;
	const struct
	{
		uint32_t channel;
		float left, right;
	} expected[] = {
		{0, 255.0f / 128.0f * c_default_volume, 255.0f / 128.0f * c_default_volume},
		{1, ahead * c_default_volume, ahead * c_default_volume},
		{2, c_default_volume, c_default_volume},
		{3, (-0.9f * std::cos(10.0f * 3.14159265f / 180.0f) + 1.1f) * 0.7f * c_default_volume,
			std::min(1.0f, (0.9f * std::cos(10.0f * 3.14159265f / 180.0f) + 1.1f) * 0.7f) * c_default_volume},
		// g = min(4 * 0.5 / 0.5, 1.4) * 0.5
		{4, std::min(1.0f, (0.9f * std::sin(10.0f * 3.14159265f / 180.0f) + 1.1f) * 0.7f) * c_default_volume,
			std::min(1.0f, (0.9f * std::sin(10.0f * 3.14159265f / 180.0f) + 1.1f) * 0.7f) * c_default_volume},
	};
	for (const auto& e : expected)
	{
		const Channel channel = GetChannel(e.channel);
		EXPECT_NEAR(channel.volume[0], e.left, 1e-4f) << e.channel;
		EXPECT_NEAR(channel.volume[1], e.right, 1e-4f) << e.channel;
	}

	// Turned left by 90 degrees the sound on the right comes from behind, equally on both ears.
	engine_->SetHeadPosition(Vec3(10, 10, 1), 3.14159265f / 2.0f, 0.0f);
	engine_->Tick();
	EXPECT_NEAR(GetChannel(3).volume[0], GetChannel(3).volume[1], 1e-4f);
	EXPECT_LT(GetChannel(3).volume[0], ahead * c_default_volume * 4.0f);

	// Each tick clamps s_volume to 0..1 and writes the clamped value back to the settings: 3
	// becomes 1, −1 becomes 0 and 0.25 stays. The sound at the head then plays at exactly that
	// volume.
	for (const auto& [stored, read_back] : {std::pair{3.0f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.25f, 0.25f}})
	{
		settings_.SetFloat("s_volume", stored);
		engine_->Tick();
		EXPECT_EQ(settings_.GetFloat("s_volume"), read_back);
		EXPECT_NEAR(GetChannel(2).volume[0], read_back, 1e-6f);
	}
}

TEST_F(SoundEngineFixture, OneTimeSoundReplacesThePreviousOne)
{
	engine_->PlayOneTimeSound("VOICE1.RAW");
	engine_->Tick();
	engine_->PlayOneTimeSound("VOICE2.RAW");
	engine_->Tick();
	// The second one-time sound reuses the first one's source rather than taking another, and
	// plays at the default volume on both sides.
	EXPECT_EQ(CountUsedSources(), 1u);
	const Channel channel = GetChannel(0);
	ASSERT_TRUE(channel.is_active);
	EXPECT_EQ(channel.src_sound_data->samples_count, c_voice2_bytes);
	EXPECT_EQ(channel.volume[0], c_default_volume);
	EXPECT_EQ(channel.volume[1], c_default_volume);

	// A missing file leaves the playing one alone.
	engine_->PlayOneTimeSound("NOPE.RAW");
	engine_->Tick();
	EXPECT_EQ(GetChannel(0).src_sound_data->samples_count, c_voice2_bytes);
}

TEST_F(SoundEngineFixture, SourceOfAFinishedOneTimeSoundServesOthersWithTheirOwnSound)
{
	engine_->PlayOneTimeSound("VOICE1.RAW");
	engine_->Tick();
	// Running the voice to its end frees source 0. The head sound placed there next must use its
	// own data and base volume 255, not what the voice left behind.
	SetChannelPosition(0, c_voice1_bytes);
	engine_->Tick();
	ASSERT_TRUE(engine_->GetSources()[0].is_free);

	engine_->PlayHeadSound(c_loud_sound);
	engine_->Tick();
	const Channel channel = GetChannel(0);
	ASSERT_TRUE(channel.is_active);
	EXPECT_EQ(channel.src_sound_data->samples_count, c_long_sound_bytes);
	EXPECT_NEAR(channel.volume[0], 255.0f / 128.0f * c_default_volume, 1e-5f);

	// Still replaceable by the next one-time sound without touching the head sound.
	engine_->PlayOneTimeSound("VOICE2.RAW");
	engine_->Tick();
	EXPECT_EQ(CountUsedSources(), 2u);
	EXPECT_EQ(GetChannel(0).src_sound_data->samples_count, c_long_sound_bytes);
	EXPECT_EQ(GetChannel(1).src_sound_data->samples_count, c_voice2_bytes);
}

TEST_F(SoundEngineFixture, MonsterSoundsFollowTheirMonster)
{
	const std::shared_ptr<MapData> map = MakeMap();
	engine_->SetMap(map);
	MapState map_state(map, resources_, clock_.Now());
	AddMonster(map_state, 5, c_monster_type, Vec3(3, 4, 0));
	AddMonster(map_state, 6, c_monster_type, Vec3(8, 4, 0));
	// Monster 5 plays its type's sound 1, and monster 6 a global sound linked to it. The world
	// sound at (1, 1) belongs to no monster.
	engine_->PlayMonsterSound(*map_state.GetMonsters().find(5), 1);
	engine_->PlayMonsterLinkedSound(*map_state.GetMonsters().find(6), c_menu_sound);
	engine_->PlayWorldSound(80, Vec3(1, 1, 0));

	MoveMonster(map_state, 5, c_monster_type, Vec3(6, 4, 0));
	MoveMonster(map_state, 6, c_monster_type, Vec3(9, 4, 0));
	// UpdateObjectsSounds moves each monster's source to that monster's new position and leaves
	// the world sound where it is.
	engine_->UpdateObjectsSounds(map_state);
	const auto sources = engine_->GetSources();
	EXPECT_EQ(sources[0].pos, Vec3(6, 4, 0));
	EXPECT_EQ(sources[1].pos, Vec3(9, 4, 0));
	EXPECT_EQ(sources[2].pos, Vec3(1, 1, 0));

	KillMonster(map_state, 5);
	MoveMonster(map_state, 6, c_monster_type, Vec3(10, 4, 0));
	// The killed monster's source keeps its last position.
	engine_->UpdateObjectsSounds(map_state);
	EXPECT_EQ(sources[0].pos, Vec3(6, 4, 0));
	EXPECT_EQ(sources[1].pos, Vec3(10, 4, 0));
}

TEST(SoundDriverDeathTest, NoAudioDeviceIsFatal)
{
	// EXPECT_EXIT runs the block in a child process, so the environment change stays there. An
	// unknown SDL audio driver makes opening the device fail. The replaced fatal box prints its
	// text to stderr, where the matcher expects it together with exit code 255.
	EXPECT_EXIT(
		{
			setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
			Log::SetFatalBoxFunction([](const std::string& text) { std::cerr << "box: " << text << std::endl; });
			Driver driver;
		},
		testing::ExitedWithCode(255), "box: Can not open any audio device\n");
}

} // namespace Varkhold::Sound
