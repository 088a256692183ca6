/*
 * Tests how ProgramArguments finds "--name value" options in an argv-style array, and how
 * TicksCounter turns ticks into a per-period frequency under a fake clock. The ticks fixture
 * points Time's clock at its own now_ field, so each test moves time by changing now_ before
 * calling Tick.
 */
#include "common/program_arguments.h"
#include "common/ticks_counter.h"

#include <gtest/gtest.h>

namespace Varkhold
{

TEST(ProgramArguments, FindsDoubleDashOptionsExactly)
{
	// Only "--addon" matches "addon": the single-dash and upper-case forms are skipped, and "mods"
	// counts as a value, not as an option name.
	const char* const args[] = {"-addon", "one", "--ADDON", "two", "--addon", "mods", "--drk"};
	const ProgramArguments arguments(7, args);
	EXPECT_STREQ(arguments.GetParamValue("addon"), "mods");
	EXPECT_EQ(arguments.GetParamValue("drk"), nullptr); // last, no value
	EXPECT_TRUE(arguments.HasParam("drk"));
	EXPECT_EQ(arguments.GetParamValue("add"), nullptr);
	EXPECT_FALSE(arguments.HasParam("mods"));

	const ProgramArguments none(0, nullptr);
	EXPECT_EQ(none.GetParamValue("drk"), nullptr);
	EXPECT_FALSE(none.HasParam("drk"));
}

TEST(ProgramArguments, FirstMatchWins)
{
	const char* const args[] = {"--drk", "first.bin", "--drk", "second.bin"};
	EXPECT_STREQ(ProgramArguments(4, args).GetParamValue("drk"), "first.bin");
}

class TicksCounterTest : public testing::Test
{
protected:
	// The clock lambda captures this, so the destructor resets it to an empty function and later
	// tests never call into a destroyed fixture.
	TicksCounterTest() { Time::SetClock([this] { return now_; }); }
	~TicksCounterTest() override { Time::SetClock({}); }

	Time now_ = Time::FromSeconds(1000);
};

TEST_F(TicksCounterTest, FrequencyOverCompletedPeriods)
{
	TicksCounter counter(Time::FromSeconds(1));
	for (int i = 0; i < 60; ++i)
	{
		now_ += Time::FromInternalRepresentation(100); // 10 ms per tick: 0.6 s in all
		counter.Tick();
	}
	EXPECT_EQ(counter.GetTicksFrequency(), 0.0f);

	// With 10000 units to a second, 12500 units is 1.25 s after the start, so the one-second
	// period has passed: 61 ticks / 1.25 s = 48.8.
	now_ = Time::FromSeconds(1000) + Time::FromInternalRepresentation(12500);
	counter.Tick();
	EXPECT_FLOAT_EQ(counter.GetTicksFrequency(), 61.0f / 1.25f);
	EXPECT_EQ(counter.GetTotalTicks(), 61u);

	// The next period starts from zero at the moment of the last update.
	now_ += Time::FromSeconds(2);
	counter.Tick(10);
	EXPECT_FLOAT_EQ(counter.GetTicksFrequency(), 5.0f);
	EXPECT_EQ(counter.GetTotalTicks(), 71u);
}

TEST_F(TicksCounterTest, PeriodEndsExactlyAtItsLength)
{
	TicksCounter counter(Time::FromSeconds(1));
	now_ += Time::FromSeconds(1);
	// A period exactly as long as the counter's length already counts as complete: 3 ticks over 1
	// s.
	counter.Tick(3);
	EXPECT_FLOAT_EQ(counter.GetTicksFrequency(), 3.0f);
}

} // namespace Varkhold
