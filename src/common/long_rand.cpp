/*
 * Turns the 31-bit outputs of Rand into floats and vectors by scaling with 1/2^31, which maps each
 * output into [0, 1).
 */
#include "common/long_rand.h"

#include <cmath>

namespace Varkhold
{

namespace
{
constexpr double c_inv_2_31 = 1.0 / 2147483648.0;
}

float LongRand::RandValue(float min, float max)
{
	const uint32_t r = Rand();
	// For example, min 2, max 6 and r = 2^30 give 2 + 4 * 0.5 = 4.
	return float(double(max - min) * c_inv_2_31 * double(r)) + min;
}

float LongRand::RandValue(float max)
{
	const uint32_t r = Rand();
	return float(double(max) * c_inv_2_31 * double(r));
}

float LongRand::RandAngle()
{
	return float(Rand()) * 2.9258362e-9f;
}

Vec3 LongRand::RandPointInSphere(float radius)
{
	// Rejection sampling: points in the cube [-radius, radius) are drawn until one lies strictly
	// inside the sphere, using three Rand calls per try.
	const double diameter = double(radius + radius);
	for (;;)
	{
		Vec3 p;
		p.x = float(diameter * c_inv_2_31 * double(Rand())) - radius;
		p.y = float(diameter * c_inv_2_31 * double(Rand())) - radius;
		p.z = float(diameter * c_inv_2_31 * double(Rand())) - radius;
		if (radius * radius > p.x * p.x + p.y * p.y + p.z * p.z)
			return p;
		// A non-positive radius never qualifies; give the origin rather than loop for ever.
		if (!(radius > 0.0f))
			return Vec3{};
	}
}

Vec3 LongRand::RandDirection()
{
	for (;;)
	{
		// A point of the unit ball is rejected only when it is exactly zero; any other point is
		// scaled to length 1.
		const Vec3 p = RandPointInSphere(1.0f);
		const float square_length = p.x * p.x + p.y * p.y + p.z * p.z;
		if (square_length != 0.0f)
			return p * (1.0f / std::sqrt(square_length));
	}
}

} // namespace Varkhold
