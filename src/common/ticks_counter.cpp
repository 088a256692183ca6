/*
 * Counts ticks, and whenever at least one period has passed since the last update, turns that
 * stretch's ticks into a per-second rate.
 */
#include "common/ticks_counter.h"

namespace Varkhold
{

TicksCounter::TicksCounter(const Time period) : period_(period), last_update_(Time::CurrentTime())
{
}

void TicksCounter::Tick(const uint32_t count)
{
	total_ticks_ += count;
	period_ticks_ += count;

	const Time now = Time::CurrentTime();
	const Time elapsed = now - last_update_;
	if (elapsed >= period_)
	{
		// Divides by the actual elapsed time: 90 ticks over 1.5 s gives 60.
		frequency_ = float(period_ticks_) / elapsed.ToSeconds();
		period_ticks_ = 0;
		last_update_ = now;
	}
}

} // namespace Varkhold
