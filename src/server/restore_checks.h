#pragma once

#include "common/math_utils.h"
#include "common/vec.h"

#include <cmath>
#include <cstdint>

// The ranges the simulation keeps its numbers in. A save is outside input: a
// restored value outside them came from no game, and the code that runs on it
// relies on them (conversions to integers, sums of health and armour).

namespace Varkhold
{

// Actors move a few units a second and rockets live 16 s, so nothing a game makes
// gets anywhere near this far from the level's 64 x 64 cells (a player flying off in
// noclip needs days for it); products of such coordinates stay far inside floats.
constexpr float c_max_saved_coordinate = 1.0e7f;

// Normalised directions carry rounding errors of a few float steps only.
constexpr float c_unit_length_tolerance = 1.0e-3f;

// False for NaN.
inline bool IsInRange(const float value, const float min, const float max)
{
	return value >= min && value <= max;
}

inline bool IsWorldCoordinate(const float value)
{
	return IsInRange(value, -c_max_saved_coordinate, c_max_saved_coordinate);
}

inline bool IsWorldPosition(const Vec2& p)
{
	return IsWorldCoordinate(p.x) && IsWorldCoordinate(p.y);
}

inline bool IsWorldPosition(const Vec3& p)
{
	return IsWorldCoordinate(p.x) && IsWorldCoordinate(p.y) && IsWorldCoordinate(p.z);
}

inline bool IsUnitVector(const Vec3& v)
{
	return IsInRange(v.SquareLength(), 1.0f - c_unit_length_tolerance, 1.0f + c_unit_length_tolerance);
}

// Angles the game stores are normalised to [0, 2pi).
inline bool IsNormalizedAngle(const float angle)
{
	return IsInRange(angle, 0.0f, c_two_pi);
}

} // namespace Varkhold
