#include "common/math_utils.h"

#include <cmath>

namespace Varkhold
{

float NormalizeAngle(float angle)
{
	const long double two_pi = c_two_pi;
	const long double r = std::fmod((long double)angle, two_pi);
	const float result = float(std::fmod(r + two_pi, two_pi));
	// A tiny negative input rounds up to exactly 2pi in float; that is the angle 0.
	return result >= c_two_pi ? 0.0f : result;
}

void VecToAngles(const Vec3& direction, float out[2])
{
	out[0] = std::atan2(direction.y, direction.x);
	out[1] = std::atan2(direction.z, std::sqrt(direction.x * direction.x + direction.y * direction.y));
}

float DistanceToSegment(const Vec2& point, const Vec2& a, const Vec2& b)
{
	const Vec2 d = b - a;
	const Vec2 v = point - a;
	const float l = Dot(v, d);
	if (l <= 0.0f)
		return (point - a).Length();
	const float m = Dot(d, d);
	if (l >= m)
		return (point - b).Length();
	return (v - d * (l / m)).Length();
}

} // namespace Varkhold
