#pragma once

#include "common/vec.h"

#include <cstdint>

namespace Varkhold
{

// Geometric tests of the world. Every length is in cells, every angle in radians.

// True when the circle overlaps the segment (strictly: touching at exactly the
// radius is no overlap). `out` is the nearest center position at the radius.
bool CollideCircleWithSegment(const Vec2& a, const Vec2& b, const Vec2& center, float radius, Vec2& out);

// A model's square footprint turned by its angle.
bool CollideCircleWithSquare(
	const Vec2& square_center, float square_angle, float half_size,
	const Vec2& center, float radius, Vec2& out);

bool RayIntersectWall(
	const Vec2& a, const Vec2& b, float z_bottom, float z_top,
	const Vec3& origin, const Vec3& direction, Vec3& hit);

bool RayIntersectCylinder(
	const Vec2& center, float radius, float z_bottom, float z_top,
	const Vec3& origin, const Vec3& direction, Vec3& hit);

bool RayIntersectXYPlane(float z, const Vec3& origin, const Vec3& direction, Vec3& hit);

bool CircleIntersectsCell(const Vec2& center, float radius, uint32_t cell_x, uint32_t cell_y);

float DistanceToCylinder(const Vec2& center, float radius, float z_bottom, float z_top, const Vec3& point);

// (x cos a - y sin a, x sin a + y cos a).
Vec2 RotateVec2(const Vec2& v, float angle);

// The wall's unit normal (y0 - y1, x1 - x0) / length; zero for a zero-length wall.
Vec2 WallNormal(const Vec2& a, const Vec2& b);

} // namespace Varkhold
