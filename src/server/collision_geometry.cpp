/*
 * Geometry tests for collision and hit detection: circles against segments, squares and cells, and
 * rays against vertical walls, vertical cylinders and horizontal planes. The circle tests return
 * whether the circle overlaps the shape and write out a centre position at which the circle just
 * touches it. The ray tests take an origin and an unnormalised direction, return the hit point,
 * and refuse hits behind the origin.
 */
#include "server/collision_geometry.h"

#include <algorithm>
#include <cmath>

namespace Varkhold
{

namespace
{

// The circle against one end point of a segment; `away` is the direction to
// push a center lying exactly on that end.
bool CollideCircleWithPoint(const Vec2& p, const Vec2& away, const Vec2& center, float radius, Vec2& out)
{
	const Vec2 v = center - p;
	const float d = v.Length();
	if (d > 0.0f)
	{
		// out is written even when the circle does not reach p, at distance radius from p toward
		// the centre.
		out = p + v * (radius / d);
		return radius > d;
	}
	const float l = away.Length();
	// A centre exactly on the end is pushed along away, or along +x when away is zero too.
	out = l > 0.0f ? p + away * (radius / l) : p + Vec2(radius, 0.0f);
	return radius > 0.0f;
}

} // namespace

Vec2 RotateVec2(const Vec2& v, float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 WallNormal(const Vec2& a, const Vec2& b)
{
	Vec2 n(a.y - b.y, b.x - a.x);
	n.Normalize();
	return n;
}

bool CollideCircleWithSegment(const Vec2& a, const Vec2& b, const Vec2& center, float radius, Vec2& out)
{
	const Vec2 ab = b - a;
	const float t = Dot(center - a, ab);
	const float l = ab.SquareLength();
	// t is the projection scaled by the squared length, so comparing it with 0 and l picks end a,
	// end b or the interior without a division.
	if (t <= 0.0f)
		return CollideCircleWithPoint(a, -ab, center, radius, out);
	if (t >= l)
		return CollideCircleWithPoint(b, ab, center, radius, out);

	const Vec2 p = a + ab * (t / l);
	const Vec2 v = center - p;
	const float e2 = v.SquareLength();
	if (e2 > 0.0f)
		out = p + v * (radius / std::sqrt(e2));
	else
	{
		const float len = std::sqrt(l);
		// A centre lying on the segment is pushed along the left-hand perpendicular of ab.
		out = Vec2(p.x - ab.y * radius / len, p.y + ab.x * radius / len);
	}
	// Exactly touching is not an overlap.
	return e2 < radius * radius;
}

bool CollideCircleWithSquare(
	const Vec2& square_center, float square_angle, float half_size,
	const Vec2& center, float radius, Vec2& out)
{
	const Vec2 local = RotateVec2(center - square_center, -square_angle);
	const float expanded = half_size + radius;
	const float m = std::max(std::abs(local.x), std::abs(local.y));
	// The larger local coordinate is compared with half_size + radius, so the square is grown with
	// square corners. Example: half_size 1, radius 0.5 and local (1.4, 1.4) count as overlapping.
	if (!(m < expanded))
		return false;
	// Coinciding centres have no direction of their own: push along the square's +x.
	const Vec2 pushed = m > 0.0f ? local * (expanded / m) : Vec2(expanded, 0.0f);
	out = square_center + RotateVec2(pushed, square_angle);
	return true;
}

bool RayIntersectWall(
	const Vec2& a, const Vec2& b, float z_bottom, float z_top,
	const Vec3& origin, const Vec3& direction, Vec3& hit)
{
	const Vec2 n = WallNormal(a, b);
	const float k = Dot(direction.xy(), n);
	if (k == 0.0f)
		return false;
	// The wall line's offset from the origin along n, divided by the direction's share along n,
	// gives the crossing parameter.
	const float t = Dot(a - origin.xy(), n) / k;
	// Only crossings in front of the origin count, and the negated form refuses NaN too.
	if (!(direction.SquareLength() * t > 0.0f))
		return false;
	const Vec3 h = origin + direction * t;
	if (!(h.z >= z_bottom && h.z <= z_top))
		return false;
	// The hit lies between a and b exactly when the vectors to the two ends do not point the same
	// way.
	if (!(Dot(a - h.xy(), b - h.xy()) <= 0.0f))
		return false;
	hit = h;
	return true;
}

bool RayIntersectCylinder(
	const Vec2& center, float radius, float z_bottom, float z_top,
	const Vec3& origin, const Vec3& direction, Vec3& hit)
{
	bool found = false;
	float best = 0.0f;
	const auto consider = [&](const Vec3& candidate)
	{
		const float d2 = (candidate - origin).SquareLength();
		if (!found || d2 < best)
		{
			found = true;
			best = d2;
			hit = candidate;
		}
	};

	const Vec2 dxy = direction.xy();
	const float len2 = dxy.SquareLength();
	if (len2 > 0.0f)
	{
		const float tc = Dot(center - origin.xy(), dxy) / len2;
		const Vec2 closest = origin.xy() + dxy * tc;
		const float disc = radius * radius - (center - closest).SquareLength();
		if (disc > 0.0f)
		{
			// The nearer side crossing. A ray starting inside gets a negative t and no side hit,
			// but can still hit a cap below.
			const float t = tc - std::sqrt(disc / len2);
			const Vec3 h = origin + direction * t;
			if (t >= 0.0f && h.z >= z_bottom && h.z <= z_top)
				consider(h);
		}
	}

	if (direction.z != 0.0f)
	{
		// Cap crossings must fall inside the disc, and the candidate closest to the origin wins.
		for (const float z : {z_top, z_bottom})
		{
			const float t = (z - origin.z) / direction.z;
			if (!(t > 0.0f))
				continue;
			const Vec3 h = origin + direction * t;
			if ((h.xy() - center).SquareLength() <= radius * radius)
				consider(h);
		}
	}
	return found;
}

bool RayIntersectXYPlane(float z, const Vec3& origin, const Vec3& direction, Vec3& hit)
{
	if (direction.z == 0.0f)
		return false;
	const float t = (z - origin.z) / direction.z;
	if (!(t * direction.SquareLength() > 0.0f))
		return false;
	hit = origin + direction * t;
	return true;
}

bool CircleIntersectsCell(const Vec2& center, float radius, uint32_t cell_x, uint32_t cell_y)
{
	const float x = float(cell_x), y = float(cell_y);
	// Beyond radius plus the half diagonal the circle cannot reach the cell. Within radius plus
	// the half side it always does.
	const float q = (center - Vec2(x + 0.5f, y + 0.5f)).SquareLength();
	const float half_diagonal = 0.70710677f;
	if (q > (half_diagonal + radius) * (half_diagonal + radius))
		return false;
	if (q < (0.5f + radius) * (0.5f + radius))
		return true;

	// Between the two bounds the four edges decide. A centre inside the cell was already caught by
	// the inner bound.
	const Vec2 corners[4] = {{x, y}, {x + 1.0f, y}, {x + 1.0f, y + 1.0f}, {x, y + 1.0f}};
	Vec2 unused;
	for (unsigned i = 0; i < 4; ++i)
		if (CollideCircleWithSegment(corners[i], corners[(i + 1) % 4], center, radius, unused))
			return true;
	return false;
}

float DistanceToCylinder(const Vec2& center, float radius, float z_bottom, float z_top, const Vec3& point)
{
	const float f = (point.xy() - center).Length() - radius;
	// Above or below the cylinder, the distance is to the cap's rim when the point lies outside
	// the radius, and just the vertical gap otherwise.
	const auto outside = [f](float dz) { return f > 0.0f ? std::sqrt(dz * dz + f * f) : dz; };
	if (point.z >= z_top)
		return outside(point.z - z_top);
	if (point.z <= z_bottom)
		return outside(z_bottom - point.z);
	// Within the height range the distance is radial, and zero inside.
	return std::max(f, 0.0f);
}

} // namespace Varkhold
