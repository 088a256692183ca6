/*
 * Builds a small archive of raw, WAV and voice sounds, game resources that name some of them, and
 * a SoundEngine on the dummy audio device. The log capture is started first, so the engine's
 * loading lines are recorded. Helpers read or set channel state only while holding the driver's
 * channel lock, and search the engine's sources by sound id. MakeMap supplies a level with a level
 * sound, ambient sounds and a few cells mapped to ambient indices.
 */
#pragma once

#include "sound/sound_engine.h"
#include "sound_test_data.h"
#include "sound_test_world.h"

#include "common/settings.h"
#include "resources/resources_fixtures.h"
#include "resources/vfs.h"

#include <gtest/gtest.h>

#include <memory>

namespace Varkhold::Sound
{

// Sounds long enough that the dummy device's real-time playback never ends
// them while a test runs.
constexpr uint32_t c_long_sound_bytes = 400000;
// The two voice files differ in length by one byte, so samples_count tells which voice a channel
// holds.
constexpr uint32_t c_voice1_bytes = 300001;
constexpr uint32_t c_voice2_bytes = 300002;
constexpr uint32_t c_monster_sound_bytes = 1024;
constexpr uint32_t c_wav_samples = 2048;

constexpr uint32_t c_menu_sound = 2; // volume 128
constexpr uint32_t c_loud_sound = 7; // volume 255
constexpr uint32_t c_wav_sound = 8; // 16-bit WAV, volume 64
constexpr uint32_t c_missing_sound = 9; // named, but not in the archive
constexpr uint8_t c_monster_type = 1; // has seven sounds
constexpr uint32_t c_monster_models = 26; // more than the 24 with sound identifiers

// A sound engine on the dummy audio device over a hand-made archive.
class SoundEngineFixture : public testing::Test
{
protected:
	SoundEngineFixture()
	{
		using TestFixtures::MakeArchive;
		// Byte 140 is off the unsigned 8-bit silence value of 128, so these sounds are audible;
		// the voice files use 128.
		const FileContent long_sound(c_long_sound_bytes, 140);
		TestFixtures::WriteFile("DRK.BIN",
			MakeArchive({{"MENU.RAW", long_sound}, {"LOUD.RAW", long_sound},
				{"TELE.WAV", SoundTestData::MakeWav({}, FileContent(2 * c_wav_samples, 0))},
				{"LEVEL.RAW", long_sound}, {"AMB3.RAW", long_sound}, {"AMB5.RAW", long_sound},
				{"MACHINE.RAW", long_sound}, {"VOICE1.RAW", FileContent(c_voice1_bytes, 128)},
				{"VOICE2.RAW", FileContent(c_voice2_bytes, 128)}}));

		auto resources = std::make_shared<GameResources>();
		resources->vfs = std::make_shared<Vfs>("DRK.BIN", nullptr);
		SoundTestWorld::SetSound(resources->sounds[c_menu_sound], "MENU.RAW", 128);
		SoundTestWorld::SetSound(resources->sounds[c_loud_sound], "LOUD.RAW", 255);
		SoundTestWorld::SetSound(resources->sounds[c_wav_sound], "TELE.WAV", 64);
		SoundTestWorld::SetSound(resources->sounds[c_missing_sound], "MISSING.RAW", 128);
		resources->monsters_models.resize(c_monster_models);
		resources->monsters_models[c_monster_type].sounds.assign(7, FileContent(c_monster_sound_bytes, 3));
		// The last model also gets seven sounds, yet the engine tests expect only type 1's to be
		// loaded.
		resources->monsters_models[c_monster_models - 1].sounds.assign(7, FileContent(c_monster_sound_bytes, 3));
		resources_ = resources;

		log_ = std::make_unique<TestFixtures::LogCapture>();
		// Created after the log capture, so the device and loading lines are captured.
		engine_ = std::make_unique<SoundEngine>(settings_, resources_);
	}

	~SoundEngineFixture() override
	{
		// The engine is torn down first, while the log capture still exists.
		engine_.reset();
		log_.reset();
	}

	// A level with its own sound 80, ambient sounds 3, 4 (an object's) and 5,
	// and cells (5, 5) with ambient 3, (6, 5) with 5 and (7, 5) with 200.
	static std::shared_ptr<MapData> MakeMap()
	{
		auto map = std::make_shared<MapData>();
		SoundTestWorld::SetSound(map->map_sounds[0], "LEVEL.RAW", 64);
		SoundTestWorld::SetSound(map->ambient_sounds[3], "AMB3.RAW", 128);
		SoundTestWorld::SetSound(map->ambient_sounds[4], "MACHINE.RAW", 128);
		SoundTestWorld::SetSound(map->ambient_sounds[5], "AMB5.RAW", 128);
		// The ambient map is indexed x + 64 * y.
		map->ambient_sound_map[5 + 64 * 5] = 3;
		map->ambient_sound_map[6 + 64 * 5] = 5;
		map->ambient_sound_map[7 + 64 * 5] = 200;
		return map;
	}

	Channel GetChannel(uint32_t i)
	{
		Driver& driver = engine_->GetDriver();
		// The channel is copied under the lock and returned by value, so the caller holds a
		// consistent snapshot.
		driver.LockChannels();
		const Channel channel = driver.GetChannels()[i];
		driver.UnlockChannels();
		return channel;
	}

	void SetChannelPosition(uint32_t i, uint32_t position)
	{
		Driver& driver = engine_->GetDriver();
		driver.LockChannels();
		// Tests set a position equal to the sound's length, so the engine treats the sound as
		// finished on its next tick.
		driver.GetChannels()[i].position = position;
		driver.UnlockChannels();
	}

	uint32_t CountUsedSources() const
	{
		uint32_t count = 0;
		for (const Source& source : engine_->GetSources())
			count += source.is_free ? 0 : 1;
		return count;
	}

	// Returns the first used source playing the given sound id, or null if there is none.
	const Source* FindSource(uint32_t sound_id) const
	{
		for (const Source& source : engine_->GetSources())
		{
			if (!source.is_free && source.sound_id == sound_id)
				return &source;
		}
		return nullptr;
	}

	SoundTestWorld::ManualClock clock_;
	Settings settings_{"Varkhold.cfg"};
	std::shared_ptr<const GameResources> resources_;
	std::unique_ptr<TestFixtures::LogCapture> log_;
	std::unique_ptr<SoundEngine> engine_;
};

} // namespace Varkhold::Sound
