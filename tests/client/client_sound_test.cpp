/*
 * Checks how the client drives the sound engine: sounds linked to monsters, the sound of text
 * messages, the listener's head position, and which map the engine holds. SoundClientFixture
 * builds a real engine through the fixture's factory, after giving c_text_sound a file so text
 * messages have something to play. The engine is never ticked, so every sound stays in its source,
 * and PlayingSources lists the busy ones. The engine gets the client's map only while a level runs
 * over a connection: it has none during a cutscene and none after the connection is dropped.
 */
#include "client/map_state.h"
#include "client_fixture.h"
#include "net/message_encoding.h"
#include "resources/map_data.h"
#include "sound/sound_engine.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

constexpr uint32_t c_pickup_sound = 60; // in the sample game
constexpr uint32_t c_text_sound = 61; // the sample game has none: the tests give it one
// Spawn makes c_own_id the player's monster. c_unknown_id is never born, so a sound linked to it
// must stay silent.
constexpr uint16_t c_own_id = 9;
constexpr uint16_t c_monster_id = 12;
constexpr uint16_t c_unknown_id = 13;

// The client with the real sound engine on SDL's dummy audio device. The
// engine is never ticked, so every sound started stays in its source.
struct SoundClientFixture : ClientFixture
{
	SoundClientFixture()
		: ClientFixture([](Settings& settings, SampleGame& game)
			{
				// The resources are copied, so the sample game's shared table is not changed.
				// strncpy leaves the name field's last byte untouched.
				auto resources = std::make_shared<GameResources>(*game.resources);
				SoundDescription& text_sound = resources->sounds[c_text_sound];
				std::strncpy(text_sound.file_name, "PICKUP.RAW", sizeof(text_sound.file_name) - 1);
				text_sound.volume = 128;
				// The copy replaces the game's resources before the engine is built, so the client
				// and the engine read the same sound table.
				game.resources = resources;
				return std::make_shared<Sound::SoundEngine>(settings, game.resources);
			})
	{
	}

	void Spawn(const Vec3& pos)
	{
		Messages::PlayerSpawn spawn;
		spawn.position = PositionToMessagePosition(pos);
		spawn.player_monster_id = c_own_id;
		SendReliable(spawn);
		// The spawn is only queued by SendReliable; this Loop makes the client read it.
		Loop();
	}

	std::vector<Sound::Source> PlayingSources() const
	{
		std::vector<Sound::Source> playing;
		// A source whose is_free flag is false holds a started sound.
		for (const Sound::Source& source : sound_engine->GetSources())
			if (!source.is_free)
				playing.push_back(source);
		return playing;
	}

	void ChangeMapWithCutscene(uint32_t map_number)
	{
		Messages::MapChange message;
		message.map_number = map_number;
		message.play_cutscene = 1;
		SendReliable(message);
		Loop();
	}

	// SoundMap returns whatever map the client last handed to the engine; the tests compare it
	// with the client's own map or with null.
	const MapDataConstPtr& SoundMap() const { return sound_engine->GetMap(); }
	MapDataConstPtr ClientMap() { return GetClient().GetMapState()->GetMapData(); }
};

TEST(ClientSound, LinkedSoundsPlayAtTheHeadForTheOwnPlayerElseOnlyForKnownMonsters)
{
	SoundClientFixture f;
	f.ChangeMap(1);
	f.Spawn(Vec3(5, 6, 0));
	Messages::MonsterBirth birth;
	birth.monster_id = c_monster_id;
	birth.initial_state.monster_type = 1;
	birth.initial_state.position = PositionToMessagePosition(Vec3(20, 21, 0));
	f.SendReliable(birth);
	f.Loop();
	ASSERT_EQ(f.GetClient().GetMapState()->GetMonsters().count(c_monster_id), 1u);
	ASSERT_TRUE(f.PlayingSources().empty());

	// Three sounds go out in one batch: one for the player, one for a born monster, and one for a
	// monster the client never saw.
	for (const uint16_t id : {c_own_id, c_monster_id, c_unknown_id})
	{
		Messages::MonsterLinkedSound sound;
		sound.monster_id = id;
		sound.sound_id = uint8_t(c_pickup_sound);
		f.SendReliable(sound);
	}
	f.Loop();

	const std::vector<Sound::Source> playing = f.PlayingSources();
	// Only two sounds start, in the order they were sent. The player's own sound is head-relative
	// with object id 0. The monster's sound sits at the monster's position.
	ASSERT_EQ(playing.size(), 2u);
	EXPECT_EQ(playing[0].sound_id, c_pickup_sound);
	EXPECT_TRUE(playing[0].head_relative);
	EXPECT_EQ(playing[0].object_id, 0);
	EXPECT_EQ(playing[1].sound_id, c_pickup_sound);
	EXPECT_FALSE(playing[1].head_relative);
	EXPECT_EQ(playing[1].object_id, c_monster_id);
	EXPECT_NEAR(playing[1].pos.x, 20.0f, 1e-2f);
	EXPECT_NEAR(playing[1].pos.y, 21.0f, 1e-2f);
}

TEST(ClientSound, TextMessagePlaysItsSoundAtTheHead)
{
	SoundClientFixture f;
	f.ChangeMap(1);
	Messages::TextMessage text;
	// An id equal to the message count is one past the list, so no sound may start.
	text.text_message_id = uint16_t(f.ClientMap()->messages.size()); // no such message: silent
	f.SendUnreliable(text);
	f.Loop();
	EXPECT_TRUE(f.PlayingSources().empty());

	text.text_message_id = 0;
	f.SendUnreliable(text);
	f.Loop();
	const std::vector<Sound::Source> playing = f.PlayingSources();
	ASSERT_EQ(playing.size(), 1u);
	// A valid text message plays c_text_sound at the head, not at a point in the level.
	EXPECT_EQ(playing[0].sound_id, c_text_sound);
	EXPECT_TRUE(playing[0].head_relative);
}

TEST(ClientSound, ListenerIsTheEyeAboveThePlayer)
{
	SoundClientFixture f;
	f.ChangeMap(1);
	f.Spawn(Vec3(5, 6, 0.5f));
	EXPECT_NEAR(f.sound_engine->GetHeadPosition().x, 5.0f, 1e-3f);
	EXPECT_NEAR(f.sound_engine->GetHeadPosition().y, 6.0f, 1e-3f);
	// The listener is 0.75 above the player's position: 0.5 + 0.75 = 1.25 here, and 1.0 + 0.75 =
	// 1.75 after the move.
	EXPECT_NEAR(f.sound_engine->GetHeadPosition().z, 1.25f, 1e-3f);

	Messages::PlayerPosition position;
	position.position = PositionToMessagePosition(Vec3(7, 8, 1.0f));
	f.SendUnreliable(position);
	f.Loop();
	EXPECT_NEAR(f.sound_engine->GetHeadPosition().x, 7.0f, 1e-3f);
	EXPECT_NEAR(f.sound_engine->GetHeadPosition().z, 1.75f, 1e-3f);
}

TEST(ClientSound, NoLevelForSoundWhileACutscenePlays)
{
	SoundClientFixture f;
	f.ChangeMap(2);
	// A map change without a cutscene hands the level to the engine at once.
	EXPECT_EQ(f.SoundMap(), f.ClientMap());

	// Level 1 has a cutscene; its voice plays while the level's sounds do not.
	f.ChangeMapWithCutscene(1);
	ASSERT_TRUE(f.GetClient().PlayingCutscene());
	EXPECT_EQ(f.SoundMap(), nullptr);
	// One cutscene frame: the cutscene's voice starts head-relative, and the engine still has no
	// level.
	f.GetClient().ProcessEvents({});
	f.Loop();
	EXPECT_EQ(f.SoundMap(), nullptr);
	ASSERT_EQ(f.PlayingSources().size(), 1u);
	EXPECT_TRUE(f.PlayingSources()[0].head_relative);

	// However the cutscene ends, sound gets the level then.
	f.GetClient().ProcessEvents({KeyPress(KeyCode::Escape)});
	// Escape ends the cutscene, but the engine gets the level only in the following Loop.
	EXPECT_EQ(f.SoundMap(), nullptr);
	f.Loop();
	EXPECT_EQ(f.SoundMap(), f.ClientMap());

	f.ChangeMapWithCutscene(1);
	EXPECT_EQ(f.SoundMap(), nullptr);
	// Releasing the drawers also ends the cutscene, and the level goes to the engine at once,
	// without a Loop.
	f.GetClient().ReleaseDrawers();
	EXPECT_EQ(f.SoundMap(), f.ClientMap());
	f.GetClient().SetDrawers(f.factory);

	// Without a connection there is no level.
	f.GetClient().SetConnection(nullptr);
	EXPECT_EQ(f.SoundMap(), nullptr);
}

} // namespace

} // namespace Varkhold
