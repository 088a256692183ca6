// Streams a hostile server could send: the client must stay bounded in memory
// and go on with its frames.

#include "client/map_state.h"
#include "client_fixture.h"
#include "net/message_encoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

MessagePosition Pos(float x, float y, float z)
{
	return PositionToMessagePosition(Vec3(x, y, z));
}

Messages::ParticleEffectBirth Particles(uint8_t kind)
{
	Messages::ParticleEffectBirth message;
	message.position = Pos(5, 5, 1);
	message.effect = kind;
	return message;
}

// rfind(start, 0) matches only at position 0, so this counts lines that begin with start.
size_t CountLinesStartingWith(const LogLines& log, const std::string& start)
{
	size_t count = 0;
	for (const std::string& line : log.lines)
		count += line.rfind(start, 0) == 0 ? 1 : 0;
	return count;
}

struct FloodCase
{
	// Also names the table in the expected "Too many ... from server" log line.
	const char* name;
	// Sends birth number i.
	std::function<void(ClientFixture&, uint16_t)> send;
	// Births sent in each of two rounds.
	size_t births;
	// Reads the current size of the table under test.
	std::function<size_t(const MapState&)> size;
	// The size the table must stop at.
	size_t cap;
	// True for effects that die by age; id-keyed tables are not checked for expiry.
	bool expires;
};

// Id-keyed cases use i as the id, so every birth names a new object rather than updating one.
const FloodCase c_flood_cases[]{
	{"sprite effects", [](ClientFixture& f, uint16_t) { f.SendReliable(Particles(3)); }, 400,
		[](const MapState& s) { return s.GetSpriteEffects().size(); }, MapState::c_max_sprite_effects, true},
	{"light flashes", [](ClientFixture& f, uint16_t) { f.SendReliable(Particles(2)); }, 1500,
		[](const MapState& s) { return s.GetLightFlashes().size(); }, MapState::c_max_light_flashes, true},
	{"gibs", [](ClientFixture& f, uint16_t) { f.SendReliable(Particles(76)); }, 200,
		[](const MapState& s) { return s.GetGibs().size(); }, MapState::c_max_gibs, true},
	{"monster body parts",
		[](ClientFixture& f, uint16_t)
		{
			Messages::MonsterPartBirth message;
			message.position = Pos(5, 5, 1);
			message.monster_type = 1; // the player model has no flying parts
			f.SendReliable(message);
		},
		1500, [](const MapState& s) { return s.GetMonstersBodyParts().size(); }, MapState::c_max_monsters_body_parts, true},
	{"fullscreen blend effects",
		[](ClientFixture& f, uint16_t)
		{
			Messages::FullscreenBlendEffectBirth message;
			message.intensity = 200;
			f.SendReliable(message);
		},
		500, [](const MapState& s) { return s.GetFullscreenBlendEffects().size(); },
		MapState::c_max_fullscreen_blend_effects, true},
	{"monsters",
		[](ClientFixture& f, uint16_t i)
		{
			Messages::MonsterBirth message;
			message.monster_id = i;
			message.initial_state.position = Pos(5, 5, 0);
			f.SendReliable(message);
		},
		6000, [](const MapState& s) { return s.GetMonsters().size(); }, MapState::c_max_monsters, false},
	{"rockets",
		[](ClientFixture& f, uint16_t i)
		{
			Messages::RocketBirth message;
			message.rocket_id = i;
			message.position = Pos(5, 5, 1);
			f.SendReliable(message);
		},
		2000, [](const MapState& s) { return s.GetRockets().size(); }, MapState::c_max_rockets, false},
	{"dynamic items",
		[](ClientFixture& f, uint16_t i)
		{
			Messages::DynamicItemBirth message;
			message.item_id = i;
			message.position = Pos(5, 5, 0);
			f.SendReliable(message);
		},
		2000, [](const MapState& s) { return s.GetDynamicItems().size(); }, MapState::c_max_dynamic_items, false},
	{"light sources",
		[](ClientFixture& f, uint16_t i)
		{
			Messages::LightSourceBirth message;
			message.light_source_id = i;
			f.SendReliable(message);
		},
		2000, [](const MapState& s) { return s.GetLightSources().size(); }, MapState::c_max_light_sources, false},
};

TEST(ClientHostileStream, EveryTableStopsAtItsCapAndSaysSoOnce)
{
	for (const FloodCase& c : c_flood_cases)
	{
		// A fresh fixture for each case gives empty tables. The log starts after the map change,
		// so it only sees lines from the flood.
		ClientFixture f;
		f.ChangeMap(1);
		LogLines log;
		// Two floods: the second finds the table full from the start.
		for (int round = 0; round < 2; ++round)
		{
			for (size_t i = 0; i < c.births; ++i)
				c.send(f, uint16_t(round * c.births + i));
			f.Loop();
		}
		const MapState& state = *f.GetClient().GetMapState();
		EXPECT_EQ(c.size(state), c.cap) << c.name;
		// One message over both rounds means the warning is not repeated for each dropped birth or
		// each round.
		EXPECT_EQ(CountLinesStartingWith(log, std::string("Too many ") + c.name + " from server"), 1u) << c.name;

		// Effects still die by age, and the table takes new ones again.
		f.clock.Advance(30.0);
		// After 30 seconds, an expiring table must be empty, and a single new birth must be
		// accepted again.
		f.Loop();
		if (c.expires)
		{
			EXPECT_EQ(c.size(state), 0u) << c.name;
			c.send(f, 0);
			f.Loop();
			EXPECT_GT(c.size(state), 0u) << c.name;
		}
	}
}

TEST(ClientHostileStream, AFullTableStillTakesUpdatesDeathsAndThenNewBirths)
{
	ClientFixture f;
	f.ChangeMap(1);
	// Ten births more than the cap, each with its own id; the last ten find the table full.
	for (uint32_t i = 0; i < MapState::c_max_monsters + 10; ++i)
	{
		Messages::MonsterBirth birth;
		birth.monster_id = uint16_t(i);
		f.SendReliable(birth);
	}
	f.Loop();
	const MapState::MonstersContainer& monsters = f.GetClient().GetMapState()->GetMonsters();
	ASSERT_EQ(monsters.size(), MapState::c_max_monsters);
	// The container is keyed by id, so the first key is an id already in the table.
	const uint16_t known = monsters.begin()->first;
	// Above every id sent, which go up to the cap plus 9.
	const uint16_t unknown = uint16_t(MapState::c_max_monsters + 20);
	ASSERT_FALSE(monsters.contains(unknown));

	// A birth for a known id updates it even when full.
	Messages::MonsterBirth update;
	update.monster_id = known;
	update.initial_state.position = Pos(7, 8, 0);
	f.SendReliable(update);
	Messages::MonsterBirth newcomer;
	newcomer.monster_id = unknown;
	f.SendReliable(newcomer);
	f.Loop();
	// The update is applied even though the table is full, while the newcomer is still turned
	// away.
	EXPECT_EQ(monsters.at(known).pos, Vec3(7, 8, 0));
	EXPECT_FALSE(monsters.contains(unknown));

	// A death makes room.
	Messages::MonsterDeath death;
	death.monster_id = known;
	f.SendReliable(death);
	// Both are handled in one frame, in order, so the death frees a slot before the birth arrives.
	f.SendReliable(newcomer);
	f.Loop();
	EXPECT_FALSE(monsters.contains(known));
	EXPECT_TRUE(monsters.contains(unknown));
	// The table is back at its cap, with one id exchanged for the other.
	EXPECT_EQ(monsters.size(), MapState::c_max_monsters);
}

TEST(ClientHostileStream, EffectsAreBoundedAndExpireWhileACutscenePlays)
{
	ClientFixture f;
	Messages::MapChange change;
	change.map_number = 1;
	change.play_cutscene = 1;
	f.SendReliable(change);
	f.Loop();
	ASSERT_TRUE(f.GetClient().PlayingCutscene());
	const MapState& state = *f.GetClient().GetMapState();

	// 53 effects and a flash per message, frame after frame.
	for (int frame = 0; frame < 5; ++frame)
	{
		// 2000 births in each of 5 frames, far more than either table holds.
		for (int i = 0; i < 2000; ++i)
			f.SendReliable(Particles(3));
		// A short step, so the effects mostly survive from one frame to the next.
		f.clock.Advance(0.02);
		f.Loop();
		EXPECT_LE(state.GetSpriteEffects().size(), MapState::c_max_sprite_effects);
		EXPECT_LE(state.GetLightFlashes().size(), MapState::c_max_light_flashes);
	}
	// The cap bounds the table without emptying it.
	EXPECT_GT(state.GetSpriteEffects().size(), 0u);

	// 11 seconds is enough for every effect and flash to expire, even while the cutscene keeps
	// playing.
	f.clock.Advance(11.0);
	f.Loop();
	EXPECT_TRUE(f.GetClient().PlayingCutscene());
	EXPECT_TRUE(state.GetSpriteEffects().empty());
	EXPECT_TRUE(state.GetLightFlashes().empty());
}

TEST(ClientHostileStream, OneMapChangePerLoopAndTheRestFollowInOrder)
{
	ClientFixture f;
	LogLines log;
	// Alternating maps, so each change differs from the one before.
	const uint32_t maps[] = {1, 2, 1, 2};
	for (const uint32_t map : maps)
	{
		Messages::MapChange change;
		change.map_number = map;
		f.SendReliable(change);
		// What follows a change belongs to the new level.
		Messages::MonsterBirth birth;
		// Ids 11 and 12, so each level's monster can be told apart.
		birth.monster_id = uint16_t(10 + map);
		f.SendReliable(birth);
	}

	// Each Loop handles one change and the messages up to the next one, so the monster table holds
	// only that level's monster.
	for (size_t loop = 0; loop < std::size(maps); ++loop)
	{
		f.Loop();
		EXPECT_EQ(CountLinesStartingWith(log, "Changing client map to "), loop + 1) << loop;
		EXPECT_TRUE(log.Contains("Changing client map to " + std::to_string(maps[loop]))) << loop;
		const MapState::MonstersContainer& monsters = f.GetClient().GetMapState()->GetMonsters();
		EXPECT_EQ(monsters.size(), 1u) << loop;
		EXPECT_TRUE(monsters.contains(uint16_t(10 + maps[loop]))) << loop;
		// Frames go on meanwhile.
		EXPECT_EQ(f.ReceivedMoves().size(), 1u) << loop;
	}
	// An extra frame with no changes left must add no log line.
	f.Loop();
	EXPECT_EQ(CountLinesStartingWith(log, "Changing client map to "), std::size(maps));
}

TEST(ClientHostileStream, AFloodOfMapChangesTakesOneEachLoop)
{
	ClientFixture f;
	LogLines log;
	// More than one read of the extractor's buffer: the rest waits unread.
	Messages::MapChange change;
	change.map_number = 1;
	// 2000 changes queued at once.
	for (int i = 0; i < 2000; ++i)
		f.SendReliable(change);
	for (size_t loop = 1; loop <= 200; ++loop)
	{
		f.Loop();
		// Exactly one more change each frame, with no skipping and no batching.
		ASSERT_EQ(CountLinesStartingWith(log, "Changing client map to "), loop);
	}
	// The client still has a map state after the flood.
	EXPECT_NE(f.GetClient().GetMapState(), nullptr);
}

} // namespace

} // namespace Varkhold
