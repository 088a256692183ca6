#pragma once

#include "common/vec.h"

namespace Varkhold
{

// Matrices multiply row vectors from the right: p' = p * M.
// Element (row r, column c) sits at r * n + c; a Mat4's translation at 12..14.
class Mat4
{
public:
	float value[16]{};

	float& operator[](unsigned i) { return value[i]; }
	float operator[](unsigned i) const { return value[i]; }

	Mat4 operator*(const Mat4& m) const;
	Mat4& operator*=(const Mat4& m);

	void MakeIdentity();
	void Translate(const Vec3& v);
	void Scale(const Vec3& v);
	void Scale(float k);
	void RotateX(float angle);
	void RotateY(float angle);
	void RotateZ(float angle);
	void Rotate(const Vec3& axis, float angle);
	void PerspectiveProjection(float aspect, float fov, float z_near, float z_far);
	void OrthographicProjection(float scale_x, float scale_y, float z_near, float z_far);
	void Transpose();
	void Inverse();
};

class Mat3
{
public:
	float value[9]{};

	Mat3() = default;
	explicit Mat3(const Mat4& m);

	float& operator[](unsigned i) { return value[i]; }
	float operator[](unsigned i) const { return value[i]; }

	Mat3 operator*(const Mat3& m) const;
	Mat3& operator*=(const Mat3& m);

	void MakeIdentity();
	void Translate(const Vec2& v);
	void Scale(float k);
	void Scale(const Vec3& v);
	void Rotate(float angle);
	void RotateX(float angle);
	void RotateY(float angle);
	void Transpose();
	float Determinant() const;
	void Inverse();
};

// Row-vector products (the program's convention).
Vec3 operator*(const Vec3& v, const Mat4& m);
Vec3 operator*(const Vec3& v, const Mat3& m);
Vec2 operator*(const Vec2& v, const Mat3& m);
// Column-vector variants.
Vec3 operator*(const Mat4& m, const Vec3& v);
Vec3 operator*(const Mat3& m, const Vec3& v);

} // namespace Varkhold
