/*
 * Implements 4x4 and 3x3 float matrices stored row by row; each builder overwrites the whole
 * matrix rather than combining with it. Transforms are chained by multiplication: with row
 * vectors, p * (A * B) applies A first and then B. Mat4 covers 3D rotation, scale, translation,
 * perspective and orthographic projection, and a general inverse. Mat3 serves as a 3D rotation and
 * scale matrix. Through Translate, Scale(float) and Rotate, it also serves as a 2D affine
 * transform for Vec2 points, with its translation in row 2.
 */
#include "common/mat.h"

#include <cmath>

namespace Varkhold
{

// r(i, j) is row i of this matrix times column j of m; for row vectors, this matrix acts before m.
Mat4 Mat4::operator*(const Mat4& m) const
{
	Mat4 r;
	for (unsigned i = 0; i < 4; ++i)
		for (unsigned j = 0; j < 4; ++j)
		{
			float sum = 0.0f;
			for (unsigned k = 0; k < 4; ++k)
				sum += value[i * 4 + k] * m.value[k * 4 + j];
			r.value[i * 4 + j] = sum;
		}
	return r;
}

Mat4& Mat4::operator*=(const Mat4& m)
{
	// The product is built in a separate matrix before the assignment, so m may be *this.
	return *this = *this * m;
}

void Mat4::MakeIdentity()
{
	*this = Mat4{};
	// Indices 0, 5, 10 and 15 are the diagonal cells (r, r) under r * 4 + c.
	value[0] = value[5] = value[10] = value[15] = 1.0f;
}

void Mat4::Translate(const Vec3& v)
{
	MakeIdentity();
	// Row 3 holds the offset, so (x, y, z, 1) * M adds v: (1, 2, 3) translated by (10, 0, 0) gives
	// (11, 2, 3).
	value[12] = v.x;
	value[13] = v.y;
	value[14] = v.z;
}

void Mat4::Scale(const Vec3& v)
{
	*this = Mat4{};
	value[0] = v.x;
	value[5] = v.y;
	value[10] = v.z;
	// The w cell stays 1 so that points keep w = 1.
	value[15] = 1.0f;
}

void Mat4::Scale(float k)
{
	Scale(Vec3(k, k, k));
}

void Mat4::RotateX(float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	*this = Mat4{};
	value[0] = 1.0f;
	// Row 1 becomes (0, c, s), so a positive angle turns +y toward +z.
	value[5] = c;
	value[6] = s;
	value[9] = -s;
	value[10] = c;
	value[15] = 1.0f;
}

void Mat4::RotateY(float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	*this = Mat4{};
	// Row 0 becomes (c, 0, -s), so a positive angle turns +x toward -z.
	value[0] = c;
	value[2] = -s;
	value[5] = 1.0f;
	value[8] = s;
	value[10] = c;
	value[15] = 1.0f;
}

void Mat4::RotateZ(float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	*this = Mat4{};
	// (1, 0, 0) * M gives (c, s, 0), so an angle of pi/2 maps +x onto +y.
	value[0] = c;
	value[1] = s;
	value[4] = -s;
	value[5] = c;
	value[10] = 1.0f;
	value[15] = 1.0f;
}

void Mat4::Rotate(const Vec3& axis, float angle)
{
	// The axis is normalized on a copy, so only its direction matters and the caller's vector is
	// unchanged.
	Vec3 n = axis;
	n.Normalize();
	const float x = n.x, y = n.y, z = n.z;
	const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
	*this = Mat4{};
	// This is the axis-angle rotation in row form: diagonal cells are t*a*a + c, and off-diagonal
	// cells are t*a*b plus or minus s times the third component. With axis (0, 0, 1) it equals
	// RotateZ.
	value[0] = t * x * x + c;
	value[1] = t * x * y + s * z;
	value[2] = t * x * z - s * y;
	value[4] = t * x * y - s * z;
	value[5] = t * y * y + c;
	value[6] = t * y * z + s * x;
	value[8] = t * x * z + s * y;
	value[9] = t * y * z - s * x;
	value[10] = t * z * z + c;
	value[15] = 1.0f;
}

void Mat4::PerspectiveProjection(float aspect, float fov, float z_near, float z_far)
{
	// fov is the full angle across y; x is further divided by aspect.
	const float f = 1.0f / std::tan(fov * 0.5f);
	const float inv_depth = 1.0f / (z_far - z_near);
	*this = Mat4{};
	value[0] = f / aspect;
	value[5] = f;
	// Depth is mapped so that z = near gives z' = -near, which becomes -1 after the divide by w =
	// near, and z = far gives far / far = 1.
	value[10] = (z_far + z_near) * inv_depth;
	// This cell makes the output w equal the input z, so the divide is by depth and +z points
	// forward.
	value[11] = 1.0f;
	value[14] = -2.0f * z_near * z_far * inv_depth;
}

void Mat4::OrthographicProjection(float scale_x, float scale_y, float z_near, float z_far)
{
	*this = Mat4{};
	value[0] = scale_x;
	value[5] = scale_y;
	// With near 0 and far 10, the scale is 0.2 and the offset is 1 - 2 = -1, so z = 0 maps to -1
	// and z = 10 maps to 1. x and y are only scaled.
	value[10] = 2.0f / (z_far - z_near);
	value[14] = 1.0f - value[10] * z_far;
	value[15] = 1.0f;
}

void Mat4::Transpose()
{
	for (unsigned i = 0; i < 4; ++i)
		for (unsigned j = i + 1; j < 4; ++j)
			std::swap(value[i * 4 + j], value[j * 4 + i]);
}

void Mat4::Inverse()
{
	const float* m = value;
	float inv[16];
	// inv receives the adjugate, the transposed cofactor matrix, with each entry a 3x3 minor
	// expanded in full.
	inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
	inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
	inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
	inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
	inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
	inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
	inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
	inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
	inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
	inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
	inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
	inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
	inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
	inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
	inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
	inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

	// The determinant is expanded along row 0, reusing the cofactors already stored at inv[0],
	// inv[4], inv[8] and inv[12].
	const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
	const float inv_det = 1.0f / det;
	for (unsigned i = 0; i < 16; ++i)
		value[i] = inv[i] * inv_det;
}

Mat3::Mat3(const Mat4& m)
{
	// Copies the upper-left 3x3 block; the Mat4's translation row and last column are dropped.
	for (unsigned i = 0; i < 3; ++i)
		for (unsigned j = 0; j < 3; ++j)
			value[i * 3 + j] = m.value[i * 4 + j];
}

Mat3 Mat3::operator*(const Mat3& m) const
{
	Mat3 r;
	for (unsigned i = 0; i < 3; ++i)
		for (unsigned j = 0; j < 3; ++j)
		{
			float sum = 0.0f;
			for (unsigned k = 0; k < 3; ++k)
				sum += value[i * 3 + k] * m.value[k * 3 + j];
			r.value[i * 3 + j] = sum;
		}
	return r;
}

Mat3& Mat3::operator*=(const Mat3& m)
{
	return *this = *this * m;
}

void Mat3::MakeIdentity()
{
	*this = Mat3{};
	value[0] = value[4] = value[8] = 1.0f;
}

void Mat3::Translate(const Vec2& v)
{
	MakeIdentity();
	// The 2D translation lives in row 2, because Vec2 * Mat3 treats the point as (x, y, 1).
	value[6] = v.x;
	value[7] = v.y;
}

void Mat3::Scale(float k)
{
	*this = Mat3{};
	// Cell 8 stays 1 so the matrix remains a 2D affine transform; Scale(Vec3) sets all three
	// diagonal cells instead.
	value[0] = value[4] = k;
	value[8] = 1.0f;
}

void Mat3::Scale(const Vec3& v)
{
	*this = Mat3{};
	value[0] = v.x;
	value[4] = v.y;
	value[8] = v.z;
}

void Mat3::Rotate(float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	*this = Mat3{};
	// (1, 0) * M gives (c, s), the same turning direction as Mat4::RotateZ.
	value[0] = c;
	value[1] = s;
	value[3] = -s;
	value[4] = c;
	value[8] = 1.0f;
}

void Mat3::RotateX(float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	*this = Mat3{};
	value[0] = 1.0f;
	value[4] = c;
	value[5] = s;
	value[7] = -s;
	value[8] = c;
}

void Mat3::RotateY(float angle)
{
	const float c = std::cos(angle), s = std::sin(angle);
	*this = Mat3{};
	value[0] = c;
	value[2] = -s;
	value[4] = 1.0f;
	value[6] = s;
	value[8] = c;
}

void Mat3::Transpose()
{
	// These are the three off-diagonal pairs (0,1)/(1,0), (0,2)/(2,0) and (1,2)/(2,1).
	std::swap(value[1], value[3]);
	std::swap(value[2], value[6]);
	std::swap(value[5], value[7]);
}

float Mat3::Determinant() const
{
	const float* m = value;
	return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void Mat3::Inverse()
{
	const float det = Determinant();
	// A singular matrix is left exactly as it was.
	if (det == 0.0f)
		return;
	const float* m = value;
	Mat3 adj;
	// Cofactors are written already transposed, so scaling adj by 1/det gives the inverse
	// directly.
	adj.value[0] = m[4] * m[8] - m[5] * m[7];
	adj.value[1] = m[2] * m[7] - m[1] * m[8];
	adj.value[2] = m[1] * m[5] - m[2] * m[4];
	adj.value[3] = m[5] * m[6] - m[3] * m[8];
	adj.value[4] = m[0] * m[8] - m[2] * m[6];
	adj.value[5] = m[2] * m[3] - m[0] * m[5];
	adj.value[6] = m[3] * m[7] - m[4] * m[6];
	adj.value[7] = m[1] * m[6] - m[0] * m[7];
	adj.value[8] = m[0] * m[4] - m[1] * m[3];
	const float inv_det = 1.0f / det;
	for (unsigned i = 0; i < 9; ++i)
		value[i] = adj.value[i] * inv_det;
}

Vec3 operator*(const Vec3& v, const Mat4& m)
{
	// Row 3 is added as translation with w taken as 1. The last column is ignored, so no
	// perspective divide happens.
	return {
		v.x * m.value[0] + v.y * m.value[4] + v.z * m.value[8] + m.value[12],
		v.x * m.value[1] + v.y * m.value[5] + v.z * m.value[9] + m.value[13],
		v.x * m.value[2] + v.y * m.value[6] + v.z * m.value[10] + m.value[14]};
}

Vec3 operator*(const Vec3& v, const Mat3& m)
{
	return {
		v.x * m.value[0] + v.y * m.value[3] + v.z * m.value[6],
		v.x * m.value[1] + v.y * m.value[4] + v.z * m.value[7],
		v.x * m.value[2] + v.y * m.value[5] + v.z * m.value[8]};
}

Vec2 operator*(const Vec2& v, const Mat3& m)
{
	// The point is treated as (x, y, 1), so row 2 adds the translation.
	return {
		v.x * m.value[0] + v.y * m.value[3] + m.value[6],
		v.x * m.value[1] + v.y * m.value[4] + m.value[7]};
}

Vec3 operator*(const Mat4& m, const Vec3& v)
{
	// Rows are used as the multipliers, which equals v * transposed m; translation comes from
	// indices 3, 7 and 11, not 12 to 14.
	return {
		m.value[0] * v.x + m.value[1] * v.y + m.value[2] * v.z + m.value[3],
		m.value[4] * v.x + m.value[5] * v.y + m.value[6] * v.z + m.value[7],
		m.value[8] * v.x + m.value[9] * v.y + m.value[10] * v.z + m.value[11]};
}

Vec3 operator*(const Mat3& m, const Vec3& v)
{
	return {
		m.value[0] * v.x + m.value[1] * v.y + m.value[2] * v.z,
		m.value[3] * v.x + m.value[4] * v.y + m.value[5] * v.z,
		m.value[6] * v.x + m.value[7] * v.y + m.value[8] * v.z};
}

} // namespace Varkhold
