/*
 * Checks how CalculateSubsteps turns the real time elapsed since the last server loop into
 * simulation steps, advancing the server clock and the last-loop mark it receives by reference. A
 * table runs one call per case from fixed non-zero starting clocks. A second test chains two calls
 * to show that a too-short interval is kept and counted in the next one.
 */
#include "server/server_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace Varkhold
{
namespace
{

// Builds a Time straight from its raw internal count, so the table can be written in those units.
Time Units(int64_t n) { return Time::FromInternalRepresentation(n); }

TEST(CalculateSubsteps, Table)
{
	struct Case
	{
		int64_t dt_units;
		std::vector<int64_t> step_lengths;
		int64_t server_time_advance;
	};
	const Case cases[] = {
		{39, {}, 0},                                    // below 4 ms: carried
		{41, {41}, 41},                                 // just above 4 ms: one step
		{300, {300}, 300},                              // 0.03 s: one step
		{500, {250, 250}, 500},                         // 0.05 s: two of 0.025
		{1000, {250, 250, 250, 250}, 1000},             // 0.1 s: four of 0.025
		{700, {233, 233, 234}, 700},                    // 0.07 s: three, the last one ends on time
		{1680, {280, 280, 280, 280, 280, 280}, 1680},   // exactly six
		{2000, {300, 300, 300, 300, 300, 300}, 1800},   // 0.2 s: six of 0.03, 0.02 s lost
		{100000, {300, 300, 300, 300, 300, 300}, 1800}, // a long stall
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.dt_units);
		// Non-zero starting clocks make the checks measure advances rather than absolute values.
		const Time start_server = Units(5000), start_last = Units(777);
		Time server = start_server, last = start_last;
		ServerSteps steps;
		CalculateSubsteps(start_last + Units(c.dt_units), last, server, steps);

		ASSERT_EQ(c.step_lengths.size(), steps.count);
		Time expected_time = start_server;
		for (uint32_t i = 0; i < steps.count; ++i)
		{
			expected_time += steps.steps[i].length;
			// Compared within one unit because an interval is split into near-equal parts, e.g.
			// 700 into 233, 233 and 234.
			EXPECT_NEAR(double(c.step_lengths[i]), double(steps.steps[i].length.ToInternalRepresentation()), 1.0) << i;
			EXPECT_EQ(expected_time, steps.steps[i].time) << "steps are contiguous";
		}
		// Steps are capped at six of 300, so 2000 advances the server by only 1800.
		EXPECT_EQ(start_server + Units(c.server_time_advance), server);
		if (steps.count > 0)
		{
			EXPECT_EQ(steps.steps[steps.count - 1].time, server);
		}
		// The last-loop mark moves to the current time only when steps were made, so a short
		// interval stays pending.
		EXPECT_EQ(c.step_lengths.empty() ? start_last : start_last + Units(c.dt_units), last);
	}
}

TEST(CalculateSubsteps, ShortLoopsCarryTheirTime)
{
	Time server, last;
	ServerSteps steps;
	// At 30 units nothing runs and last keeps its default, so the call at 60 measures all 60 units
	// from there and makes one 60-unit step.
	CalculateSubsteps(Units(30), last, server, steps);
	EXPECT_EQ(0u, steps.count);
	CalculateSubsteps(Units(60), last, server, steps);
	ASSERT_EQ(1u, steps.count);
	EXPECT_EQ(Units(60), steps.steps[0].length);
	EXPECT_EQ(Units(60), server);
}

} // namespace
} // namespace Varkhold
