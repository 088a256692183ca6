/*
 * Supplies the current time, from a replaceable clock or else the monotonic system clock, and
 * converts double seconds to time units.
 */
#include "common/time.h"

#include <cmath>
#include <ctime>

namespace Varkhold
{

namespace
{

Time::ClockFunction& ClockOverride()
{
	static Time::ClockFunction clock;
	return clock;
}

Time MonotonicTime()
{
	timespec ts{};
	clock_gettime(CLOCK_MONOTONIC, &ts);
	const int64_t ns = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
	// Example: 1.5 s is 1,500,000,000 ns, which divided by 100000 gives 15000 units.
	return Time::FromInternalRepresentation(ns / 100000);
}

} // namespace

Time Time::CurrentTime()
{
	if (const ClockFunction& clock = ClockOverride())
		return clock();
	return MonotonicTime();
}

void Time::SetClock(ClockFunction clock)
{
	ClockOverride() = std::move(clock);
}

Time Time::FromSeconds(double s)
{
	const double units = std::round(s * double(c_units_per_second)); // halves away from zero
	// Out-of-range values (crafted input) saturate instead of being undefined.
	if (!(units > -9.2e18))
		return Time(units != units ? 0 : INT64_MIN);
	if (units > 9.2e18)
		return Time(INT64_MAX);
	return Time(InternalType(units));
}

} // namespace Varkhold
