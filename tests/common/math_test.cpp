/*
 * Checks the Mat4 and Mat3 conventions. Vectors are rows multiplied on the left, so t * r applies
 * t first. Also checks the projection depth range, rotation about an arbitrary axis, inversion,
 * angle normalisation, Vec2 normalising and point-to-segment distance.
 */
#include "common/mat.h"
#include "common/math_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Varkhold
{

namespace
{
void ExpectNear(const Vec3& a, const Vec3& b)
{
	EXPECT_NEAR(a.x, b.x, 1e-5f);
	EXPECT_NEAR(a.y, b.y, 1e-5f);
	EXPECT_NEAR(a.z, b.z, 1e-5f);
}
} // namespace

TEST(Math, RowVectorConventions)
{
	Mat4 t, r;
	t.Translate(Vec3(1, 2, 3));
	ExpectNear(Vec3() * t, Vec3(1, 2, 3));
	r.RotateZ(c_pi / 2);
	// A quarter turn about z takes (1, 0, 0) to (0, 1, 0).
	ExpectNear(Vec3(1, 0, 0) * r, Vec3(0, 1, 0));
	// Translate then rotate: (0,0,0) -> (1,0,0) -> (0,1,0).
	t.Translate(Vec3(1, 0, 0));
	ExpectNear(Vec3() * (t * r), Vec3(0, 1, 0));
}

TEST(Math, PerspectiveDepthRange)
{
	Mat4 p;
	p.PerspectiveProjection(1.0f, c_pi / 2, 1.0f, 3.0f);
	for (const auto& [depth, expected] : {std::pair{1.0f, -1.0f}, std::pair{3.0f, 1.0f}})
	{
		const Vec3 v = Vec3(0, 0, depth) * p;
		// Vec3 * Mat4 gives only x, y and z, so w is rebuilt from elements 11 and 15 with x and y
		// equal to 0.
		const float w = depth * p[11] + p[15];
		// Near depth 1 maps to -1 and far depth 3 maps to +1.
		EXPECT_NEAR(v.z / w, expected, 1e-5f);
	}
}

TEST(Math, RotateAboutAxisMatchesRotateZ)
{
	Mat4 a, b;
	// The axis has length 2, so Rotate must normalise it to match RotateZ.
	a.Rotate(Vec3(0, 0, 2), 0.7f);
	b.RotateZ(0.7f);
	for (unsigned i = 0; i < 16; ++i)
		EXPECT_NEAR(a[i], b[i], 1e-6f);
}

TEST(Math, InverseUndoesTransform)
{
	Mat4 a, b;
	a.Translate(Vec3(3, -2, 5));
	b.RotateX(0.3f);
	Mat4 m = a * b;
	Mat4 inv = m;
	inv.Inverse();
	ExpectNear(Vec3(0.5f, 1.5f, -2.0f) * m * inv, Vec3(0.5f, 1.5f, -2.0f));

	Mat3 singular;
	singular[0] = 1.0f;
	Mat3 copy = singular;
	// A matrix that cannot be inverted is left unchanged.
	copy.Inverse();
	for (unsigned i = 0; i < 9; ++i)
		EXPECT_EQ(copy[i], singular[i]);
}

TEST(Math, NormalizeAngle)
{
	EXPECT_NEAR(NormalizeAngle(-c_pi / 2), 3 * c_pi / 2, 1e-5f);
	EXPECT_NEAR(NormalizeAngle(c_two_pi), 0.0f, 1e-5f);
	// Adding 2 pi to a tiny negative float can round to exactly 2 pi. These inputs check that the
	// result still stays below c_two_pi.
	for (const float tiny : {-1e-8f, -1e-30f, -0.0f})
	{
		const float a = NormalizeAngle(tiny);
		EXPECT_GE(a, 0.0f);
		EXPECT_LT(a, c_two_pi);
	}
}

TEST(Math, Normalize2DAndDistanceToSegment)
{
	Vec2 zero;
	// Normalising a zero vector leaves it zero.
	zero.Normalize();
	EXPECT_EQ(zero, Vec2());
	Vec2 v(3, 4);
	v.Normalize();
	EXPECT_NEAR(v.x, 0.6f, 1e-6f);
	EXPECT_NEAR(v.y, 0.8f, 1e-6f);

	const Vec2 a(0, 0), b(2, 0);
	// A point beside the segment measures to its foot on the segment, and points past either end
	// measure to the nearer endpoint. A segment from a to a measures to that point: (3, 4) is 5
	// from the origin.
	EXPECT_FLOAT_EQ(DistanceToSegment(Vec2(0, 1), a, b), 1.0f);
	EXPECT_FLOAT_EQ(DistanceToSegment(Vec2(-1, 0), a, b), 1.0f);
	EXPECT_FLOAT_EQ(DistanceToSegment(Vec2(3, 0), a, b), 1.0f);
	EXPECT_FLOAT_EQ(DistanceToSegment(Vec2(3, 4), a, a), 5.0f);
}

} // namespace Varkhold
