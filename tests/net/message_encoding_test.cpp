/*
 * Checks the fixed-point encodings of coordinates, angles and fractions. The cases cover rounding,
 * wrapping and non-finite input. Whole records are then copied byte for byte and compared with
 * expected sequences, which pins field order, field widths, byte order and the absence of padding.
 */
#include "common/math_utils.h"
#include "net/message_encoding.h"
#include "net/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Varkhold
{

namespace
{

// Raw copy of the object's memory, so a record's layout can be compared one byte at a time with an
// expected sequence.
template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record)
{
	std::vector<uint8_t> bytes(sizeof(Record));
	std::memcpy(bytes.data(), &record, sizeof(Record));
	return bytes;
}

} // namespace

TEST(MessageEncoding, Coordinates)
{
	struct Case
	{
		float value;
		MessageCoord encoded;
	};
	// One unit is 1/256: 1.5 gives 384, and 63.998 gives 16383.488, rounded to 16383. Results are
	// 16-bit, so 128.0 makes 32768 and wraps to -32768, while NaN and ±1e30 give 0.
	const Case cases[] = {
		{1.5f, 384},
		{-0.001953125f, -1}, // -0.5 units: halves go away from zero
		{0.001953125f, 1},
		{63.998f, 16383},
		{0.49999997f / 256.0f, 0}, // just under a half stays down
		{-0.5f, -128},
		{128.0f, -32768}, // wraps
		{-128.0f, -32768},
		{std::numeric_limits<float>::quiet_NaN(), 0},
		{1.0e30f, 0},
		{-1.0e30f, 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(CoordToMessageCoord(c.value), c.encoded) << c.value;

	EXPECT_EQ(MessageCoordToCoord(-32768), -128.0f);
	EXPECT_EQ(MessageCoordToCoord(384), 1.5f);

	const MessagePosition p = PositionToMessagePosition({1.5f, -0.001953125f, 63.998f});
	EXPECT_EQ(p.x, 384);
	EXPECT_EQ(p.y, -1);
	EXPECT_EQ(p.z, 16383);
	// The round trip is lossy: -1 comes back as -1/256, not the -0.5/256 that went in.
	EXPECT_EQ(MessagePositionToPosition(p), Vec3(1.5f, -0.00390625f, 16383.0f / 256.0f));

	// Keeps x and y only: 2 and -3.25 times 256 give 512 and -832, and z is dropped.
	const MessagePosition2 p2 = Position2ToMessagePosition(Vec3(2.0f, -3.25f, 9.0f));
	EXPECT_EQ(p2.x, 512);
	EXPECT_EQ(p2.y, -832);
	EXPECT_EQ(Message2PositionToPosition(p2), Vec2(2.0f, -3.25f));
}

TEST(MessageEncoding, AnglesTruncateAndWrap)
{
	struct Case
	{
		float angle;
		MessageAngle encoded;
	};
	// A full turn is 65536 steps: pi gives 32768, and -pi/2 gives -16384, which wraps to 49152.
	// -0.0001 rad is about -1.04 steps, truncated to -1 and stored as 65535.
	const Case cases[] = {
		{0.0f, 0},
		{c_pi, 32768},
		{-c_pi * 0.5f, 49152},
		{c_pi * 1.5f, 49152},
		{c_two_pi, 0},
		{-0.0001f, 65535}, // truncation toward zero, then the wrap
		{0.00015f, 1},
		{std::numeric_limits<float>::quiet_NaN(), 0},
		{std::numeric_limits<float>::infinity(), 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(AngleToMessageAngle(c.angle), c.encoded) << c.angle;

	EXPECT_NEAR(MessageAngleToAngle(49152), c_pi * 1.5f, 1.0e-6f);
	EXPECT_LT(MessageAngleToAngle(65535), c_two_pi);
	EXPECT_EQ(MessageAngleToAngle(0), 0.0f);
}

TEST(MessageEncoding, FractionBytes)
{
	// Results stay in 0..254: 1.0 and 7.0 both give 254, 0.5 gives 127, and negatives and NaN give
	// 0.
	EXPECT_EQ(FractionToByte(1.0f, c_move_acceleration_fraction_factor), 254);
	EXPECT_EQ(FractionToByte(1.0f, c_weapon_switch_fraction_factor), 254);
	EXPECT_EQ(FractionToByte(0.5f, c_move_acceleration_fraction_factor), 127);
	EXPECT_EQ(FractionToByte(0.0f, c_move_acceleration_fraction_factor), 0);
	EXPECT_EQ(FractionToByte(-1.0f, c_move_acceleration_fraction_factor), 0);
	EXPECT_EQ(FractionToByte(7.0f, c_weapon_switch_fraction_factor), 254);
	EXPECT_EQ(FractionToByte(std::numeric_limits<float>::quiet_NaN(), 254.9f), 0);
	// Decoding divides by 255: 51 gives 0.2 and 255 gives exactly 1.0.
	EXPECT_FLOAT_EQ(ByteToFraction(255), 1.0f);
	EXPECT_FLOAT_EQ(ByteToFraction(51), 0.2f);
}

TEST(MessageEncoding, GoldenPlayerMove)
{
	Messages::PlayerMove move;
	move.view_direction = AngleToMessageAngle(c_pi * 0.5f);
	move.move_direction = AngleToMessageAngle(0.0f);
	move.acceleration = FractionToByte(1.0f, c_move_acceleration_fraction_factor);
	move.weapon_index = 3;
	move.view_pitch = AngleToMessageAngle(-c_pi * 0.5f);
	move.view_yaw = 0;
	move.flags = Messages::PlayerMove::c_flag_shoot | Messages::PlayerMove::c_flag_jump |
		(5 << Messages::PlayerMove::c_color_shift);

	// The id byte comes first, then each field low byte first: view_direction pi/2 is 16384,
	// stored as 0x00 0x40, and pitch -pi/2 is 49152, stored as 0x00 0xC0.
	const std::vector<uint8_t> expected{0x20, 0x00, 0x40, 0x00, 0x00, 0xFE, 0x03, 0x00, 0xC0, 0x00, 0x00, 0x17};
	EXPECT_EQ(BytesOf(move), expected);
}

TEST(MessageEncoding, GoldenMonsterBirthEmbedsTheWholeState)
{
	Messages::MonsterState state;
	state.monster_id = 0x1234;
	state.position = PositionToMessagePosition({1.5f, -0.001953125f, 63.998f});
	state.angle = AngleToMessageAngle(c_pi);
	state.monster_type = 7;
	state.body_parts_mask = 0x0F;
	state.animation = 3;
	state.animation_frame = 0x0102;
	state.flags = Messages::MonsterState::c_flag_dead;

	Messages::MonsterBirth birth;
	birth.monster_id = 0x1234;
	birth.initial_state = state;

	// The birth's id and monster_id take three bytes, then the state's 18 bytes follow with the
	// state's own id; position 384 shows as 0x80 0x01 and angle pi as 0x00 0x80.
	const std::vector<uint8_t> expected{
		0x1D, 0x34, 0x12,
		0x02, 0x34, 0x12, 0x80, 0x01, 0xFF, 0xFF, 0xFF, 0x3F, 0x00, 0x80, 0x07, 0x0F, 0x03, 0x00, 0x02, 0x01, 0x01};
	EXPECT_EQ(BytesOf(birth), expected);

	const std::vector<uint8_t> birth_bytes = BytesOf(birth);
	EXPECT_EQ(std::vector<uint8_t>(birth_bytes.begin() + 3, birth_bytes.end()), BytesOf(state));
}

TEST(MessageEncoding, FreshRecordsAreZeroApartFromTheId)
{
	// A value-initialised record sets only its id byte: Dummy is 8 bytes with id 1, and
	// PlayerState has id 6 followed by zeros.
	const std::vector<uint8_t> dummy = BytesOf(Messages::Dummy{});
	EXPECT_EQ(dummy, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
	const std::vector<uint8_t> state = BytesOf(Messages::PlayerState{});
	EXPECT_EQ(state[0], 6);
	for (size_t i = 1; i < state.size(); ++i)
		EXPECT_EQ(state[i], 0);
}

} // namespace Varkhold
