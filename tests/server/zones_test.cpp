/*
 * Tests zones started by map procedures: teleports that move the player, damage zones that hurt
 * within a height band, rectangles cut to the grid, and wind that pushes actors. Each zone is a
 * procedure of one action command, optionally followed by Nonstop. It is started at the fixture's
 * current time and given one step before any check. Most cases rebuild the level from a fresh map
 * so they do not affect each other.
 */
#include "mechanics_test_fixture.h"

#include "common/math_utils.h"

namespace Varkhold
{
namespace
{

using namespace ServerTest;

class ZonesTest : public MechanicsTest
{
protected:
	// A procedure that switches a zone on at its start; nonstop keeps it on after its movement.
	uint32_t AddZone(const MapData::Procedure::ActionCommand& command, bool nonstop, float speed = 10.0f)
	{
		MapData::Procedure procedure;
		procedure.speed = speed;
		procedure.action_commands = {command};
		if (nonstop)
			procedure.action_commands.push_back(Command(CommandId::Nonstop, {}));
		// Returns the id the fixture assigns, which StartZone takes.
		return AddProcedure(procedure);
	}

	void StartZone(uint32_t procedure)
	{
		map_->StartProcedure(procedure, now_, false);
		// The step lets the started procedure act once before the caller looks at the map.
		Step();
	}
};

TEST_F(ZonesTest, TeleportDestinationsInCellsOrFineUnits)
{
	struct Case
	{
		uint16_t to_x, to_y;
		Vec2 expected;
	};
	// Coordinates below 64 are cells and larger ones are 1/256 cell: 1408 / 256 = 5.5 and 4224 /
	// 256 = 16.5. In the last case 63 stays a cell while 64 becomes 0.25.
	const Case cases[] = {
		{5, 7, {5.0f, 7.0f}},               // a cell corner, not its center
		{1408, 4224, {5.5f, 16.5f}},        // 1/256 cell
		{63, 64, {63.0f, 0.25f}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.to_x << ", " << c.to_y);
		map_data_ = MakeEmptyMapData();
		map_data_->teleports.push_back({3, 8, c.to_x, c.to_y, -c_pi});
		BuildWithPlayer({3.7f, 8.6f, 0.0f});
		Step();
		EXPECT_EQ(c.expected, player_->Position().xy());
		EXPECT_FLOAT_EQ(c_pi, player_->Angle()) << "the teleport's angle, normalised";
		const std::vector<uint8_t> sounds = MapSounds();
		ASSERT_EQ(1u, sounds.size());
		// Exactly one map sound follows the teleport, numbered 17 to 19.
		EXPECT_GE(sounds[0], 17);
		EXPECT_LE(sounds[0], 19);
		// Clears the collected updates so the next case counts only its own sound.
		ForgetUpdates();
	}
}

TEST_F(ZonesTest, DamageZoneHitsThreeTimesASecondWithinItsHeight)
{
	struct Case
	{
		float bottom, top; // 1/64 units
		bool nonstop;
		float speed;
		int32_t loss;
	};
	// Heights are in 1/64 units, so 64 is 1.0 and 32 is 0.5, measured against the player's body
	// top of 0.9. A loss of 30 in one second is three hits of the command's 10.
	const Case cases[] = {
		{0, 64, true, 10.0f, 30},
		{32, 255, true, 10.0f, 30},  // reaches down to the player's head
		{64, 255, true, 10.0f, 0},   // above the player's 0.9
		{0, 64, false, 0.0f, 0},     // switched off when the movement ends at once
		{0, 64, false, 1.0f, 30},    // on for the whole ten-second movement
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.bottom << ".." << c.top << " nonstop " << c.nonstop << " speed " << c.speed);
		map_data_ = MakeEmptyMapData();
		const uint32_t zone = AddZone(Command(CommandId::Death, {10, 10, 12, 12, c.bottom, c.top, 10}), c.nonstop, c.speed);
		BuildWithPlayer({11.5f, 11.5f, 0.0f});
		now_ = Time::FromSeconds(20) + Time::FromInternalRepresentation(5 * c_step_units); // no third of a second is crossed at the start
		StartZone(zone);
		StepSeconds(1.0f);
		EXPECT_EQ(c.loss, 100 - player_->Health());
	}
}

TEST_F(ZonesTest, ZoneRectanglesAreClampedToTheGridAndEmptyOnesDoNothing)
{
	const uint32_t corner = AddZone(Command(CommandId::Death, {-5, -5, 0, 0, 0, 255, 10}), true);
	const uint32_t empty = AddZone(Command(CommandId::Death, {20, 20, 19, 19, 0, 255, 10}), true);
	// Extreme and NaN values in the wind command must not disturb the other zones.
	const uint32_t huge = AddZone(Command(CommandId::Wind, {60, -1e30f, 1e30f, NAN, 1000, -1000}), true);
	BuildWithPlayer({0.5f, 0.5f, 0.0f});
	StartZone(corner);
	StartZone(empty);
	StartZone(huge);
	StepSeconds(1.0f);
	EXPECT_LT(player_->Health(), 100) << "the corner cell is in the clamped rectangle";

	// The player now stands in cell (19, 19), at the corner the inverted rectangle names, and
	// still takes no damage.
	BuildWithPlayer({19.5f, 19.5f, 0.0f});
	StartZone(empty);
	StepSeconds(1.0f);
	EXPECT_EQ(100, player_->Health());
}

TEST_F(ZonesTest, WindCarriesActorsAtHalfItsValue)
{
	// The whole grid blows 4 across and -2 down. At half that, 2 and -1 per second, half a second
	// moves the player by 1 and -0.5.
	const uint32_t wind = AddZone(Command(CommandId::Wind, {0, 0, 63, 63, 4, -2}), true);
	BuildWithPlayer({20.5f, 20.5f, 0.0f});
	Step();
	StartZone(wind);
	const Vec2 start = player_->Position().xy();
	StepSeconds(0.5f);
	EXPECT_NEAR(start.x + 1.0f, player_->Position().x, 0.03f);
	EXPECT_NEAR(start.y - 0.5f, player_->Position().y, 0.03f);
}

} // namespace
} // namespace Varkhold
