/*
 * Tests BuildGammaRamp and ClampBrightness. For brightness 0, 0.5 and 1 the ramp must have fixed
 * values at entries 0, 1 and 128, end at 65535 and rise strictly. ClampBrightness must hold values
 * to 0..1, sending infinity to 1 and NaN to 0.
 */
#include "system/gamma_ramp.h"

#include <gtest/gtest.h>

#include <limits>

namespace Varkhold
{
namespace
{

TEST(GammaRamp, ValuesFollowTheBrightness)
{
	struct Case
	{
		float brightness;
		uint16_t entry0, entry1, entry128;
	};
	const Case cases[] = {
		{0.0f, 6, 29, 23374}, // gamma 1.5
		{0.5f, 175, 497, 34112}, // gamma 0.95
		{1.0f, 5409, 8394, 49783}, // gamma 0.4
	};
	for (const Case& c : cases)
	{
		const GammaRamp ramp = BuildGammaRamp(c.brightness);
		EXPECT_EQ(ramp[0], c.entry0) << c.brightness;
		EXPECT_EQ(ramp[1], c.entry1) << c.brightness;
		EXPECT_EQ(ramp[128], c.entry128) << c.brightness;
		EXPECT_EQ(ramp[255], 65535) << c.brightness;
		// Each entry must be strictly greater than the one before it, so two equal neighbours fail
		// the test.
		for (size_t i = 1; i < ramp.size(); ++i)
			EXPECT_LT(ramp[i - 1], ramp[i]);
	}
}

TEST(GammaRamp, BrightnessIsClampedToItsRange)
{
	EXPECT_EQ(ClampBrightness(2.0f), 1.0f);
	EXPECT_EQ(ClampBrightness(-0.5f), 0.0f);
	EXPECT_EQ(ClampBrightness(0.25f), 0.25f);
	EXPECT_EQ(ClampBrightness(std::numeric_limits<float>::infinity()), 1.0f);
	EXPECT_EQ(ClampBrightness(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

} // namespace
} // namespace Varkhold
