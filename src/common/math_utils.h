#pragma once

#include "common/vec.h"

namespace Varkhold
{

constexpr float c_pi = 3.14159265358979323846f;
constexpr float c_two_pi = 6.2831855f;

// The equivalent angle in [0, 2pi).
float NormalizeAngle(float angle);

// out[0]: azimuth from +x towards +y; out[1]: elevation.
void VecToAngles(const Vec3& direction, float out[2]);

float DistanceToSegment(const Vec2& point, const Vec2& a, const Vec2& b);

} // namespace Varkhold
