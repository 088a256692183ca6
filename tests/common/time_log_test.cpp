/*
 * Tests Time's fixed-point count of 10000 units a second with half-away-from-zero rounding, its
 * injectable clock and wrapping sums, and Log, which joins its arguments into one line for the log
 * file and an optional listener.
 */
#include "common/log.h"
#include "common/time.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Varkhold
{

TEST(Time, FromSecondsRoundsHalvesAwayFromZero)
{
	// Half a unit rounds to 1, minus half to -1, and 0.4 units to 0.
	EXPECT_EQ(Time::FromSeconds(0.5 / 10000).ToInternalRepresentation(), 1);
	EXPECT_EQ(Time::FromSeconds(-0.5 / 10000).ToInternalRepresentation(), -1);
	EXPECT_EQ(Time::FromSeconds(0.4 / 10000).ToInternalRepresentation(), 0);
	EXPECT_EQ(Time::FromSeconds(3).ToInternalRepresentation(), 30000);
	EXPECT_FLOAT_EQ(Time::FromInternalRepresentation(15000).ToSeconds(), 1.5f);
}

TEST(Time, InjectableClockAndMonotonic)
{
	Time now = Time::CurrentTime();
	for (int i = 0; i < 100; ++i)
	{
		const Time next = Time::CurrentTime();
		EXPECT_GE(next, now);
		now = next;
	}
	Time::SetClock([] { return Time::FromSeconds(42); });
	EXPECT_EQ(Time::CurrentTime(), Time::FromSeconds(42));
	// An empty function puts the real clock back for later tests.
	Time::SetClock({});
}

TEST(Time, ArithmeticWrapsInsteadOfOverflowing)
{
	const Time big = Time::FromInternalRepresentation(INT64_MAX);
	EXPECT_EQ((big + Time::FromInternalRepresentation(1)).ToInternalRepresentation(), INT64_MIN);
}

TEST(Log, JoinsArgumentsIntoOneLineForFileAndListener)
{
	std::string heard;
	Log::SetLogListener([&](std::string text) { heard = std::move(text); });
	Log::Info("a", 5u, "b", int64_t(-1234567890123));
	EXPECT_EQ(heard, "a5b-1234567890123");
	Log::SetLogListener({});
	// With the listener removed, only the log file gets this line.
	Log::Info("second");
	EXPECT_EQ(heard, "a5b-1234567890123");
	EXPECT_EQ(TestSupport::ReadFileToString("varkhold.log"), "a5b-1234567890123\nsecond\n");
}

TEST(LogDeathTest, FatalErrorLogsSkipsListenerAndExitsWith255)
{
	// Runs in a child process: the listener would abort if called and the box function does
	// nothing, so exit code 255 shows FatalError wrote the file, skipped the listener and exited.
	EXPECT_EXIT(
		{
			Log::ReopenLogFile();
			Log::SetFatalBoxFunction([](const std::string&) {});
			Log::SetLogListener([](std::string) { std::abort(); });
			Log::FatalError("Could not open ", "X");
		},
		testing::ExitedWithCode(255), "");
	EXPECT_EQ(TestSupport::ReadFileToString("varkhold.log"), "Could not open X\n");
}

} // namespace Varkhold
