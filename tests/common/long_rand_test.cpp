/*
 * Pins LongRand's exact output for seed 0 and checks the ranges its helpers promise.
 */
#include "common/long_rand.h"

#include <gtest/gtest.h>

namespace Varkhold
{

TEST(LongRand, GoldenSequenceFromSeedZero)
{
	LongRand rand(0);
	// Any change to the generator's formula changes these exact values.
	EXPECT_EQ(rand.Rand(), 12345u);
	EXPECT_EQ(rand.Rand(), 1406932606u);
	EXPECT_EQ(rand.Rand(), 654583775u);
}

TEST(LongRand, SeedHasBit31Cleared)
{
	// The top bit of the seed is dropped: 0x80000005 becomes 5.
	EXPECT_EQ(LongRand(0x80000005u).GetInnerState(), 5u);
}

TEST(LongRand, BoolChances)
{
	LongRand rand(0);
	for (int i = 0; i < 100; ++i)
	{
		EXPECT_TRUE(rand.RandBool(1u));
		EXPECT_FALSE(rand.RandBool(0u, 7u));
	}
}

TEST(LongRand, ValuesStayInRangeAndPointsInSphere)
{
	LongRand rand(0);
	for (int i = 0; i < 1000; ++i)
	{
		const float v = rand.RandValue(-2.0f, 3.0f);
		EXPECT_GE(v, -2.0f);
		EXPECT_LT(v, 3.0f);
		const float a = rand.RandAngle();
		EXPECT_GE(a, 0.0f);
		EXPECT_LT(a, 6.2831855f);
		const Vec3 p = rand.RandPointInSphere(0.5f);
		// Points fall strictly inside the radius: squared length under 0.5 squared, which is 0.25.
		EXPECT_LT(p.SquareLength(), 0.25f);
		EXPECT_NEAR(rand.RandDirection().Length(), 1.0f, 1e-5f);
	}
}

TEST(LongRand, ZeroRadiusSphereDoesNotHang)
{
	LongRand rand(0);
	// A zero radius must return the origin instead of retrying forever.
	EXPECT_EQ(rand.RandPointInSphere(0.0f), Vec3());
}

} // namespace Varkhold
