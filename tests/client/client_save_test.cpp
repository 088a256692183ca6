/*
 * Checks how the client saves and loads its own part of a save record: the wanted weapon, whether
 * the minimap is shown, and which static walls the minimap has seen. PlayAWhile builds a state
 * worth saving. Save appends to a buffer and fills a comment. Load reads from a given position,
 * which the tests set past bytes that come before the client's part. A loaded wall record is used
 * by the next map change alone, and only if that change enters the saved level. Damaged records
 * leave every default in place and log one line.
 */
#include "client/map_state.h"
#include "client_fixture.h"
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "resources/map_data.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

// A client on map 1 that has looked around, wants weapon 2 and shows the minimap.
void PlayAWhile(ClientFixture& f)
{
	f.ChangeMap(1);
	// The spawn takes the first monster entry with id 0. If there is none, the spawn position
	// stays at its default.
	const MapData& map_data = *f.GetClient().GetMapState()->GetMapData();
	Messages::PlayerSpawn spawn;
	for (const MapData::Monster& start : map_data.monsters)
		if (start.monster_id == 0)
		{
			spawn.position = PositionToMessagePosition(Vec3(start.x, start.y, 0.0f));
			break;
		}
	f.SendReliable(spawn);
	Messages::PlayerState state;
	state.health = 100;
	// The mask owns weapons 0 and 2, and both have ammunition, so the K3 press below can make
	// weapon 2 the wanted one.
	state.weapons_mask = 0b101;
	state.ammo[0] = 1;
	state.ammo[2] = 10;
	f.SendUnreliable(state);
	f.Loop();
	// Tab shows the minimap and the mouse turns the view. The four 0.1 s loops then let the
	// minimap mark some walls as seen.
	f.GetClient().ProcessEvents({KeyPress(KeyCode::K3), KeyPress(KeyCode::Tab), MouseMove(900, 0)});
	for (int i = 0; i < 4; ++i)
	{
		f.clock.Advance(0.1);
		f.Loop();
	}
}

// Enters the level from outside it, looking away: the loop after the change sees no wall.
void ChangeMapLookingAway(ClientFixture& f, uint32_t map_number)
{
	Messages::PlayerSpawn spawn;
	spawn.position = PositionToMessagePosition(Vec3(-10, -10, 0));
	spawn.direction = AngleToMessageAngle(1.5f * c_pi); // view yaw pi: along -y
	f.SendReliable(spawn);
	f.ChangeMap(map_number);
}

std::vector<bool> Seen(const Client& client)
{
	return client.GetMinimapState()->GetStaticWallsVisibility();
}

size_t CountSeen(const std::vector<bool>& bits)
{
	return size_t(std::count(bits.begin(), bits.end(), true));
}

TEST(ClientSave, WithoutMapNothingIsWritten)
{
	ClientFixture f;
	// The prefilled buffer and comment show any write: without a map, Save must return false and
	// leave both untouched.
	SaveLoadBuffer buffer{1, 2, 3};
	SaveComment comment{};
	comment[0] = 'x';
	EXPECT_FALSE(f.GetClient().Save(buffer, comment));
	EXPECT_EQ(buffer, (SaveLoadBuffer{1, 2, 3}));
	EXPECT_EQ(comment[0], 'x');
}

TEST(ClientSave, RoundTripRestoresWeaponMinimapModeAndSeenWalls)
{
	SaveLoadBuffer buffer{9, 9}; // the server's part would stand here
	SaveComment comment{};
	std::vector<bool> seen;
	{
		ClientFixture f;
		PlayAWhile(f);
		seen = Seen(f.GetClient());
		ASSERT_GT(CountSeen(seen), 0u);
		// Some walls are seen but not all, so the round trip compares a mixed pattern and the zero
		// counts later mean something.
		ASSERT_LT(CountSeen(seen), seen.size());
		ASSERT_TRUE(f.GetClient().Save(buffer, comment));
	}
	// The comment is built from the level number and the health, with two spaces between them.
	EXPECT_STREQ(comment.data(), "Level 1  health 100");

	ClientFixture f;
	// Reading starts after the two bytes that stand before the client's part. A successful Load
	// leaves the position at the end of what it read.
	uint32_t position = 2;
	ASSERT_TRUE(f.GetClient().Load(buffer, position));
	EXPECT_EQ(position, buffer.size());
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 2u);
	EXPECT_TRUE(f.GetClient().MinimapShown());

	// Another level first: the record is dropped.
	ChangeMapLookingAway(f, 2);
	EXPECT_EQ(CountSeen(Seen(f.GetClient())), 0u);
	ChangeMapLookingAway(f, 1);
	EXPECT_EQ(CountSeen(Seen(f.GetClient())), 0u);

	// The same level: the walls seen before are known again.
	ASSERT_TRUE(f.GetClient().Load(buffer, position = 2));
	ChangeMapLookingAway(f, 1);
	EXPECT_EQ(Seen(f.GetClient()), seen);
}

TEST(ClientSave, DamagedPartKeepsDefaults)
{
	SaveLoadBuffer good;
	SaveComment comment{};
	{
		ClientFixture f;
		PlayAWhile(f);
		ASSERT_TRUE(f.GetClient().Save(good, comment));
	}

	// Writing 0x7FFFFFFF into the four bytes at offset 9 claims far more walls than the buffer
	// holds.
	SaveLoadBuffer huge_count = good;
	const uint32_t count = 0x7FFFFFFF;
	std::memcpy(huge_count.data() + 9, &count, sizeof(count));

	// Each case must be refused before any field is applied, so the checks below expect the
	// fixture's defaults.
	const std::pair<const char*, SaveLoadBuffer> cases[]{
		{"missing", {}},
		{"cut in the header", SaveLoadBuffer(good.begin(), good.begin() + 6)},
		{"cut in the walls", SaveLoadBuffer(good.begin(), good.end() - 1)},
		{"count beyond the data", huge_count},
	};
	for (const auto& [name, buffer] : cases)
	{
		ClientFixture f;
		LogLines log;
		uint32_t position = 0;
		// A failed Load keeps the position at 0 and logs exactly one line. Entering level 1
		// afterwards still shows no seen wall.
		EXPECT_FALSE(f.GetClient().Load(buffer, position)) << name;
		EXPECT_EQ(position, 0u) << name;
		EXPECT_EQ(f.GetClient().GetWantedWeapon(), 0u) << name;
		EXPECT_FALSE(f.GetClient().MinimapShown()) << name;
		EXPECT_EQ(log.lines.size(), 1u) << name;
		ChangeMapLookingAway(f, 1);
		EXPECT_EQ(CountSeen(Seen(f.GetClient())), 0u) << name;
	}

	ClientFixture f;
	// A start position past the end of a good buffer is refused as well.
	uint32_t position = uint32_t(good.size()) + 1;
	EXPECT_FALSE(f.GetClient().Load(good, position));
}

TEST(ClientSave, WantedWeaponAboveSevenBecomesZero)
{
	SaveLoadBuffer buffer;
	SaveComment comment{};
	{
		ClientFixture f;
		PlayAWhile(f);
		ASSERT_TRUE(f.GetClient().Save(buffer, comment));
	}
	const uint32_t weapon = 8;
	// The wanted weapon is the buffer's first four bytes. Weapon 8 is out of range, so it is read
	// as 0, while the load still succeeds and keeps the minimap flag.
	std::memcpy(buffer.data(), &weapon, sizeof(weapon));
	ClientFixture f;
	uint32_t position = 0;
	EXPECT_TRUE(f.GetClient().Load(buffer, position));
	EXPECT_EQ(f.GetClient().GetWantedWeapon(), 0u);
	EXPECT_TRUE(f.GetClient().MinimapShown());
}

} // namespace

} // namespace Varkhold
