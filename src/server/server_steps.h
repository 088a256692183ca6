#pragma once

#include "common/time.h"

#include <array>
#include <cstdint>

namespace Varkhold
{

struct ServerStep
{
	Time time;   // the game time at the end of the step
	Time length;
};

struct ServerSteps
{
	static constexpr uint32_t c_max_steps = 6;
	std::array<ServerStep, c_max_steps> steps{};
	uint32_t count = 0;
};

// Splits the real time since the last loop into 0 to 6 steps of the game time.
// Less than 4 ms is carried into the next loop; more than 0.18 s is dropped.
void CalculateSubsteps(Time now, Time& last_loop_time, Time& server_time, ServerSteps& out);

} // namespace Varkhold
