/*
 * Tests SaveStream and LoadStream, which write and read fixed-size little-endian values back to
 * back in a byte buffer. Times are stored relative to a base time given to each stream: writing
 * 103 s with base 100 s and reading with base 1000 s gives 1003 s. A LoadStream that runs out of
 * bytes stays failed and yields zeros from then on.
 */
#include "common/save_stream.h"

#include <gtest/gtest.h>

namespace Varkhold
{

TEST(SaveStream, WritesPackedLittleEndianValues)
{
	SaveLoadBuffer buffer;
	SaveStream stream(buffer, Time::FromSeconds(5));
	stream.WriteU16(0x0102);
	stream.WriteI32(-2);
	stream.WriteVec3(Vec3(1.0f, 0.0f, -2.0f));
	stream.WriteTime(Time::FromSeconds(5));
	stream.WriteBool(true);
	// Two bytes of u16, four of i32, twelve of three floats, eight of time and one of bool make
	// 27; the time equals the base, so it is stored as zero.
	const SaveLoadBuffer expected = {
		0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
		0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
		0, 0, 0, 0, 0, 0, 0, 0, 0x01};
	EXPECT_EQ(buffer, expected);
}

TEST(SaveStream, RoundTripsEveryTypeAndRebasesTimes)
{
	SaveLoadBuffer buffer;
	SaveStream out(buffer, Time::FromSeconds(100));
	out.WriteBool(true);
	out.WriteI8(-5);
	out.WriteU8(200);
	out.WriteI16(-30000);
	out.WriteU16(60000);
	out.WriteI32(-7);
	out.WriteU32(0xDEADBEEF);
	out.WriteU64(0x0123456789ABCDEFull);
	out.WriteFloat(0.25f);
	out.WriteVec2(Vec2(1, 2));
	out.WriteVec3(Vec3(3, 4, 5));
	out.WriteTime(Time::FromSeconds(103));
	// Sizes in write order; the bool and each 8-bit value take one byte, a Vec2 two floats and a
	// Vec3 three.
	ASSERT_EQ(buffer.size(), 1 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 4 + 8 + 12 + 8u);

	LoadStream in(buffer, 0, Time::FromSeconds(1000));
	bool b = false;
	int8_t i8 = 0;
	uint8_t u8 = 0;
	int16_t i16 = 0;
	uint16_t u16 = 0;
	int32_t i32 = 0;
	uint32_t u32 = 0;
	uint64_t u64 = 0;
	float f = 0;
	Vec2 v2;
	Vec3 v3;
	Time t;
	in.ReadBool(b);
	in.ReadI8(i8);
	in.ReadU8(u8);
	in.ReadI16(i16);
	in.ReadU16(u16);
	in.ReadI32(i32);
	in.ReadU32(u32);
	in.ReadU64(u64);
	in.ReadFloat(f);
	in.ReadVec2(v2);
	in.ReadVec3(v3);
	in.ReadTime(t);
	EXPECT_TRUE(in.IsOk());
	EXPECT_EQ(in.GetBufferPos(), buffer.size());
	EXPECT_TRUE(b);
	EXPECT_EQ(i8, -5);
	EXPECT_EQ(u8, 200);
	EXPECT_EQ(i16, -30000);
	EXPECT_EQ(u16, 60000);
	EXPECT_EQ(i32, -7);
	EXPECT_EQ(u32, 0xDEADBEEFu);
	EXPECT_EQ(u64, 0x0123456789ABCDEFull);
	EXPECT_EQ(f, 0.25f);
	EXPECT_EQ(v2, Vec2(1, 2));
	EXPECT_EQ(v3, Vec3(3, 4, 5));
	EXPECT_EQ(t, Time::FromSeconds(1003));
}

TEST(LoadStream, ReadsPastTheEndGiveZerosAndStickyFailure)
{
	const SaveLoadBuffer buffer = {1, 2, 3, 7};
	LoadStream in(buffer, 1, Time::FromSeconds(9));
	uint16_t u16 = 0;
	in.ReadU16(u16);
	// Starting at offset 1, the bytes 2 and 3 read as 0x0302, leaving one byte.
	EXPECT_EQ(u16, 0x0302);
	EXPECT_TRUE(in.IsOk());

	uint32_t u32 = 77;
	in.ReadU32(u32); // one byte left, four wanted
	EXPECT_EQ(u32, 0u);
	EXPECT_FALSE(in.IsOk());

	// Still failed, even for a read that would fit.
	uint8_t u8 = 77;
	in.ReadU8(u8);
	EXPECT_EQ(u8, 0u);
	Time t = Time::FromSeconds(1);
	in.ReadTime(t);
	// A failed time read yields zero plus the base, here 9 s.
	EXPECT_EQ(t, Time::FromSeconds(9));
	EXPECT_FALSE(in.IsOk());
	// The position stays where the first failed read began.
	EXPECT_EQ(in.GetBufferPos(), 3u);
}

TEST(LoadStream, StartBeyondTheEndFailsAndBoolsAreNormalised)
{
	const SaveLoadBuffer buffer = {2};
	LoadStream beyond(buffer, 5, Time());
	uint8_t u8 = 9;
	beyond.ReadU8(u8);
	EXPECT_EQ(u8, 0);
	EXPECT_FALSE(beyond.IsOk());

	LoadStream in(buffer, 0, Time());
	bool b = false;
	in.ReadBool(b);
	// A stored 2 reads back as true.
	EXPECT_TRUE(b);
	EXPECT_TRUE(in.IsOk());
}

TEST(LoadStream, CraftedTimesWrapInsteadOfOverflowing)
{
	SaveLoadBuffer buffer;
	SaveStream(buffer, Time()).WriteU64(0x7FFFFFFFFFFFFFFFull);
	LoadStream in(buffer, 0, Time::FromSeconds(1));
	Time t;
	in.ReadTime(t);
	EXPECT_TRUE(in.IsOk());
	// INT64_MAX units plus the one-second base wraps past the top to a negative value.
	EXPECT_LT(t.ToInternalRepresentation(), 0);
}

} // namespace Varkhold
