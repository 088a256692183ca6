/*
 * Turns the real time since the previous loop into zero to six steps of game time, moving the
 * caller's server_time and last_loop_time forward. The caller keeps both between calls and reads
 * the steps from out.
 */
#include "server/server_steps.h"

#include <cmath>

namespace Varkhold
{

void CalculateSubsteps(const Time now, Time& last_loop_time, Time& server_time, ServerSteps& out)
{
	const Time real_dt = now - last_loop_time;
	const float dt = real_dt.ToSeconds();
	out.count = 0;
	// Returning before last_loop_time is updated keeps the short interval, so it is added to the
	// next call's real_dt.
	if (dt < 0.004f)
		return;

	if (dt <= 0.03f)
	{
		out.steps[0] = {server_time + real_dt, real_dt};
		out.count = 1;
		server_time += real_dt;
	}
	else
	{
		// For example, dt = 0.1 s gives ceil(3.57) = 4 steps of 0.025 s, and dt = 0.031 s gives 2
		// steps.
		const uint32_t n = uint32_t(std::ceil(35.714287f * dt));
		if (n <= ServerSteps::c_max_steps)
		{
			const Time step_length = Time::FromSeconds(double(dt / float(n)));
			Time previous = server_time;
			for (uint32_t i = 1; i < n; ++i)
			{
				const Time t = server_time + step_length * int(i);
				out.steps[i - 1] = {t, t - previous};
				previous = t;
			}
			// The last step ends exactly at server_time + real_dt, so rounding in step_length
			// never makes game time drift from real time.
			const Time end = server_time + real_dt;
			out.steps[n - 1] = {end, end - previous};
			out.count = n;
			server_time = end;
		}
		else
		{
			// A long stall: simulate at most 0.18 s and drop the rest.
			const Time step_length = Time::FromSeconds(0.03);
			for (uint32_t i = 0; i < ServerSteps::c_max_steps; ++i)
				out.steps[i] = {server_time + step_length * int(i + 1), step_length};
			out.count = ServerSteps::c_max_steps;
			server_time += step_length * int(ServerSteps::c_max_steps);
		}
	}
	// This is set on every path that made steps, so the dropped part of a stall is not carried
	// into the next call.
	last_loop_time = now;
}

} // namespace Varkhold
