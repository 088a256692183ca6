/*
 * Replaces the clock behind Time with a value that moves only when Advance is called, and restores
 * the default hook on destruction.
 */
#pragma once

#include "common/time.h"

namespace Varkhold::ClientTests
{

// Drives Time::CurrentTime for the life of the object.
class ScopedTestClock
{
public:
	explicit ScopedTestClock(Time start = Time::FromSeconds(1000)) : now_(start)
	{
		// The lambda captures this, so copying is deleted.
		Time::SetClock([this] { return now_; });
	}
	// Clears the hook, so Time never calls into a destroyed object.
	~ScopedTestClock() { Time::SetClock({}); }
	ScopedTestClock(const ScopedTestClock&) = delete;
	ScopedTestClock& operator=(const ScopedTestClock&) = delete;

	void Advance(double seconds) { now_ += Time::FromSeconds(seconds); }
	Time Now() const { return now_; }

private:
	Time now_;
};

} // namespace Varkhold::ClientTests
