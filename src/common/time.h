#pragma once

#include <cstdint>
#include <functional>

namespace Varkhold
{

// An instant or a duration, counted in 1/10000 s.
class Time
{
public:
	using InternalType = int64_t;
	static constexpr InternalType c_units_per_second = 10000;

	constexpr Time() = default;

	static Time CurrentTime();
	static constexpr Time FromSeconds(int s) { return Time(InternalType(s) * c_units_per_second); }
	static Time FromSeconds(double s);
	static constexpr Time FromSeconds(uint64_t s) { return Time(Wrap(uint64_t(s) * uint64_t(c_units_per_second))); }
	static constexpr Time FromInternalRepresentation(InternalType count) { return Time(count); }

	float ToSeconds() const { return float(count_) * 0.0001f; }
	constexpr InternalType ToInternalRepresentation() const { return count_; }

	// Arithmetic wraps like unsigned integers: times read from saves are outside input.
	constexpr Time operator+(Time other) const { return Time(Wrap(uint64_t(count_) + uint64_t(other.count_))); }
	constexpr Time operator-(Time other) const { return Time(Wrap(uint64_t(count_) - uint64_t(other.count_))); }
	constexpr Time& operator+=(Time other) { return *this = *this + other; }
	constexpr Time& operator-=(Time other) { return *this = *this - other; }
	constexpr Time operator*(int k) const { return Time(Wrap(uint64_t(count_) * uint64_t(int64_t(k)))); }
	friend constexpr Time operator*(int k, Time t) { return t * k; }

	constexpr auto operator<=>(const Time&) const = default;

	// Replaces the clock behind CurrentTime (tests drive time without sleeping).
	// An empty function restores the monotonic clock.
	using ClockFunction = std::function<Time()>;
	static void SetClock(ClockFunction clock);

private:
	constexpr explicit Time(InternalType count) : count_(count) {}
	static constexpr InternalType Wrap(uint64_t value) { return InternalType(value); }

	InternalType count_ = 0;
};

} // namespace Varkhold
