/*
 * Table tests for the server's collision and ray geometry helpers and for MovementRestriction. The
 * circle-versus-segment and circle-versus-square functions return whether they overlap and write a
 * pushed-out centre. The ray functions return whether a hit lies ahead and write the hit point.
 * DistanceToCylinder and CircleIntersectsCell are checked region by region. MovementRestriction
 * collects up to eight blocking normals and reports whether a direction of movement runs into any
 * of them.
 */
#include "server/collision_geometry.h"
#include "server/movement_restriction.h"
#include "common/math_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Varkhold
{
namespace
{

// Compares component by component with a 1e-5 tolerance, since pushed-out positions come from
// square roots and divisions.
void ExpectNear(const Vec2& expected, const Vec2& actual)
{
	EXPECT_NEAR(expected.x, actual.x, 1e-5f);
	EXPECT_NEAR(expected.y, actual.y, 1e-5f);
}

TEST(CollideCircleWithSegment, Table)
{
	struct Case
	{
		const char* name;
		Vec2 center;
		float radius;
		bool hit;
		Vec2 out;
	};
	// Segment from (0, 0) to (2, 0); its left normal is +y.
	const Case cases[] = {
		{"middle, above", {1.0f, 0.25f}, 0.5f, true, {1.0f, 0.5f}},
		{"middle, below", {1.0f, -0.25f}, 0.5f, true, {1.0f, -0.5f}},
		{"exactly at the radius", {1.0f, 0.5f}, 0.5f, false, {1.0f, 0.5f}},
		{"on the line: left normal", {1.0f, 0.0f}, 0.5f, true, {1.0f, 0.5f}},
		{"before a", {-0.3f, 0.4f}, 0.6f, true, {-0.36f, 0.48f}},
		{"beyond b", {2.3f, 0.0f}, 0.5f, true, {2.5f, 0.0f}},
		{"exactly on a", {0.0f, 0.0f}, 0.5f, true, {-0.5f, 0.0f}},
		{"exactly on b", {2.0f, 0.0f}, 0.5f, true, {2.5f, 0.0f}},
		{"far away", {1.0f, 3.0f}, 0.5f, false, {1.0f, 0.5f}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Vec2 out;
		// A hit moves the centre to exactly the radius from the nearest point of the segment. For
		// example, "before a" at (-0.3, 0.4) is 0.5 from (0, 0) and is scaled to 0.6, giving
		// (-0.36, 0.48). A centre on the line goes along the left normal, and one exactly on an
		// end goes outward along the segment's axis.
		EXPECT_EQ(c.hit, CollideCircleWithSegment({0.0f, 0.0f}, {2.0f, 0.0f}, c.center, c.radius, out));
		ExpectNear(c.out, out);
	}
}

TEST(CollideCircleWithSegment, ZeroLengthSegmentDoesNotDivideByZero)
{
	Vec2 out;
	// A zero-length segment acts as a point, and a circle centred on it must still get a finite
	// push of exactly the radius.
	EXPECT_TRUE(CollideCircleWithSegment({1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, 0.25f, out));
	EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
	EXPECT_NEAR(0.25f, (out - Vec2(1.0f, 1.0f)).Length(), 1e-6f);
}

TEST(CollideCircleWithSquare, Table)
{
	struct Case
	{
		const char* name;
		float angle;
		Vec2 center;
		bool hit;
		Vec2 out;
	};
	// Square at (5, 5), half size 0.5; circle radius 0.25, so the border is 0.75 away.
	const Case cases[] = {
		{"from +x", 0.0f, {5.6f, 5.0f}, true, {5.75f, 5.0f}},
		{"from -y", 0.0f, {5.0f, 4.5f}, true, {5.0f, 4.25f}},
		{"corner region along the ray", 0.0f, {5.5f, 5.25f}, true, {5.75f, 5.375f}},
		{"exactly on the border", 0.0f, {5.75f, 5.0f}, false, {}},
		{"outside", 0.0f, {6.0f, 5.0f}, false, {}},
		{"turned 45 degrees: corner out of reach", c_pi / 4.0f, {5.6f, 5.6f}, false, {}},
		{"turned 45 degrees: face within reach", c_pi / 4.0f, {5.4f, 5.4f}, true, {5.0f + 0.75f / std::sqrt(2.0f), 5.0f + 0.75f / std::sqrt(2.0f)}},
		{"coinciding centres push along local +x", c_pi / 2.0f, {5.0f, 5.0f}, true, {5.0f, 5.75f}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Vec2 out;
		// The border is 0.75 from the centre. "corner region along the ray" at offset (0.5, 0.25)
		// is scaled by 1.5 to (5.75, 5.375). With coinciding centres turned 90 degrees, local +x
		// points along world +y.
		const bool hit = CollideCircleWithSquare({5.0f, 5.0f}, c.angle, 0.5f, c.center, 0.25f, out);
		EXPECT_EQ(c.hit, hit);
		// A miss leaves out unchecked; positions are compared only when both the expected and the
		// actual result are hits.
		if (c.hit && hit)
			ExpectNear(c.out, out);
	}
}

TEST(RayIntersectWall, HitsInFrontWithinHeightAndEnds)
{
	// Wall along y from (2, -1) to (2, 1), height 0 .. 2.
	const Vec2 a(2.0f, -1.0f), b(2.0f, 1.0f);
	Vec3 hit;
	// From (0, 0, 1) along +x the wall at x 2 is met at height 1, which lies inside 0..2 and
	// between the ends at y -1 and y 1.
	ASSERT_TRUE(RayIntersectWall(a, b, 0.0f, 2.0f, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, hit));
	EXPECT_NEAR(2.0f, hit.x, 1e-6f);
	EXPECT_NEAR(1.0f, hit.z, 1e-6f);
	EXPECT_FALSE(RayIntersectWall(a, b, 0.0f, 2.0f, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f}, hit)) << "behind";
	EXPECT_FALSE(RayIntersectWall(a, b, 0.0f, 2.0f, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, hit)) << "parallel";
	// Rising 0.6 per unit, the ray is at z 2.2 when it reaches x 2, above the wall top at 2.
	EXPECT_FALSE(RayIntersectWall(a, b, 0.0f, 2.0f, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.6f}, hit)) << "above";
	// This ray is at y 1.4 when it reaches x 2, past the wall's end at y 1.
	EXPECT_FALSE(RayIntersectWall(a, b, 0.0f, 2.0f, {0.0f, 0.0f, 1.0f}, {1.0f, 0.7f, 0.0f}, hit)) << "past an end";
}

TEST(RayIntersectCylinder, SideAndCaps)
{
	Vec3 hit;
	// Side: from the left along +x into a cylinder at (5, 0) of radius 1.
	ASSERT_TRUE(RayIntersectCylinder({5.0f, 0.0f}, 1.0f, 0.0f, 1.0f, {0.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}, hit));
	EXPECT_NEAR(4.0f, hit.x, 1e-5f);
	// Top cap from above, straight down.
	ASSERT_TRUE(RayIntersectCylinder({5.0f, 0.0f}, 1.0f, 0.0f, 1.0f, {5.2f, 0.1f, 3.0f}, {0.0f, 0.0f, -1.0f}, hit));
	EXPECT_NEAR(1.0f, hit.z, 1e-6f);
	// Passing above the top, and a ray pointing away.
	EXPECT_FALSE(RayIntersectCylinder({5.0f, 0.0f}, 1.0f, 0.0f, 1.0f, {0.0f, 0.0f, 1.5f}, {1.0f, 0.0f, 0.0f}, hit));
	EXPECT_FALSE(RayIntersectCylinder({5.0f, 0.0f}, 1.0f, 0.0f, 1.0f, {0.0f, 0.0f, 0.5f}, {-1.0f, 0.0f, 0.0f}, hit));
	// Tangent ray: zero discriminant is no hit.
	EXPECT_FALSE(RayIntersectCylinder({5.0f, 0.0f}, 1.0f, 0.0f, 1.0f, {0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.0f}, hit));
}

TEST(RayIntersectXYPlane, OnlyInFront)
{
	Vec3 hit;
	// Starting at height 1 and descending 1 per unit of x, the ray reaches the plane z 0 at x 2.
	ASSERT_TRUE(RayIntersectXYPlane(0.0f, {1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, -1.0f}, hit));
	EXPECT_NEAR(2.0f, hit.x, 1e-6f);
	// A rising ray and a level ray never meet the plane below.
	EXPECT_FALSE(RayIntersectXYPlane(0.0f, {1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, hit));
	EXPECT_FALSE(RayIntersectXYPlane(0.0f, {1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, hit));
}

TEST(CircleIntersectsCell, Table)
{
	struct Case
	{
		Vec2 center;
		float radius;
		bool expected;
	};
	// Cell (3, 3) spans 3..4 on both axes. (4.1, 4.1) is about 0.141 from the corner (4, 4), so
	// radius 0.1 misses and 0.15 reaches it.
	const Case cases[] = {
		{{3.5f, 3.5f}, 0.1f, true},   // inside
		{{4.2f, 3.5f}, 0.25f, true},  // overlaps the right edge
		{{4.3f, 3.5f}, 0.25f, false}, // clear of the right edge
		{{4.1f, 4.1f}, 0.1f, false},  // near the corner but outside it
		{{4.1f, 4.1f}, 0.15f, true},  // reaches the corner
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.expected, CircleIntersectsCell(c.center, c.radius, 3, 3)) << c.center.x << " " << c.center.y;
}

TEST(DistanceToCylinder, Regions)
{
	const Vec2 c(0.0f, 0.0f);
	// The cylinder has radius 1 and spans z 0 to 1. The distance is zero inside, horizontal beside
	// the side, vertical above or below, and Euclidean from the rim: (4, 0, 5) is 3 out and 4 up,
	// giving 5.
	EXPECT_FLOAT_EQ(0.0f, DistanceToCylinder(c, 1.0f, 0.0f, 1.0f, {0.5f, 0.0f, 0.5f}));
	EXPECT_FLOAT_EQ(1.0f, DistanceToCylinder(c, 1.0f, 0.0f, 1.0f, {2.0f, 0.0f, 0.5f}));
	EXPECT_FLOAT_EQ(2.0f, DistanceToCylinder(c, 1.0f, 0.0f, 1.0f, {0.0f, 0.0f, 3.0f}));
	EXPECT_FLOAT_EQ(5.0f, DistanceToCylinder(c, 1.0f, 0.0f, 1.0f, {4.0f, 0.0f, 5.0f}));
	EXPECT_FLOAT_EQ(0.5f, DistanceToCylinder(c, 1.0f, 0.0f, 1.0f, {0.0f, 0.0f, -0.5f}));
}

TEST(MovementRestriction, BlocksAgainstNormalsAndKeepsEight)
{
	MovementRestriction r;
	// A direction is blocked when it goes against a stored normal; (-0.05, 1) goes only slightly
	// against (1, 0) and is still allowed.
	r.AddNormal({1.0f, 0.0f}); // a wall on the -x side
	EXPECT_TRUE(r.IsBlocked({-1.0f, 0.0f}));
	EXPECT_FALSE(r.IsBlocked({-0.05f, 1.0f})) << "grazing along the wall";
	EXPECT_FALSE(r.IsBlocked({1.0f, 0.0f}));

	r.Clear();
	// Eight normals fill the store, so the ninth, (1, 0), is dropped and (-1, 0) stays unblocked.
	for (int i = 0; i < 8; ++i)
		r.AddNormal({0.0f, 1.0f});
	r.AddNormal({1.0f, 0.0f});
	EXPECT_EQ(8u, r.Count());
	EXPECT_FALSE(r.IsBlocked({-1.0f, 0.0f})) << "the ninth normal is ignored";
}

} // namespace
} // namespace Varkhold
