#pragma once

#include "common/vec.h"

#include <cstdint>

namespace Varkhold
{

// The program's only random generator: 31-bit linear congruential.
class LongRand
{
public:
	explicit LongRand(uint32_t seed = 0) : state_(seed & 0x7FFFFFFFu) {}

	uint32_t Rand()
	{
		state_ = (state_ * 1103515245u + 12345u) & 0x7FFFFFFFu;
		return state_;
	}

	bool RandBool() { return (Rand() & 1u) != 0; }
	// About one chance in n.
	bool RandBool(uint32_t n) { return uint64_t(Rand()) * n <= c_max; }
	// About a chances in b.
	bool RandBool(uint32_t a, uint32_t b) { return uint64_t(Rand()) * b < uint64_t(a) << 31; }

	float RandValue(float min, float max);
	float RandValue(float max);
	float RandAngle();
	Vec3 RandPointInSphere(float radius);
	Vec3 RandDirection();

	uint32_t GetInnerState() const { return state_; }
	void SetInnerState(uint32_t state) { state_ = state; }

private:
	static constexpr uint32_t c_max = 0x7FFFFFFFu;
	uint32_t state_;
};

} // namespace Varkhold
