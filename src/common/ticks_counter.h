#pragma once

#include "common/time.h"

#include <cstdint>

namespace Varkhold
{

// Measures a rate, such as frames per second, over periods of a given length.
class TicksCounter
{
public:
	explicit TicksCounter(Time period);

	void Tick(uint32_t count = 1);

	// Ticks per second over the last completed period; 0 until one has ended.
	float GetTicksFrequency() const { return frequency_; }
	uint32_t GetTotalTicks() const { return total_ticks_; }

private:
	const Time period_;
	uint32_t total_ticks_ = 0;
	float frequency_ = 0.0f;
	uint32_t period_ticks_ = 0;
	Time last_update_;
};

} // namespace Varkhold
