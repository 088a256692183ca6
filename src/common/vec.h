/*
 * Small 2D and 3D float vectors with component-wise arithmetic, dot and cross products, and length
 * helpers. A Vec3 is built from a Vec2 plus z and gives it back through xy(). Apart from the
 * length and normalising members, everything is constexpr.
 */
#pragma once

#include <cmath>

namespace Varkhold
{

struct Vec2
{
	// Default-constructed vectors are zero.
	float x = 0.0f, y = 0.0f;

	constexpr Vec2() = default;
	constexpr Vec2(float in_x, float in_y) : x(in_x), y(in_y) {}

	constexpr Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
	constexpr Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
	constexpr Vec2 operator-() const { return {-x, -y}; }
	constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
	// No check on k: under IEEE floats a k of 0 gives infinities or NaN.
	constexpr Vec2 operator/(float k) const { return {x / k, y / k}; }
	constexpr Vec2& operator+=(const Vec2& v) { x += v.x; y += v.y; return *this; }
	constexpr Vec2& operator-=(const Vec2& v) { x -= v.x; y -= v.y; return *this; }
	constexpr Vec2& operator*=(float k) { x *= k; y *= k; return *this; }
	// Compares components exactly, so 0 equals -0 and a vector holding NaN is unequal to itself.
	constexpr bool operator==(const Vec2&) const = default;

	// Comparing squared lengths avoids the square root.
	constexpr float SquareLength() const { return x * x + y * y; }
	float Length() const { return std::sqrt(SquareLength()); }
	// A zero vector stays zero.
	void Normalize()
	{
		// The squared length is tested before the root, so the division never sees zero.
		const float l = SquareLength();
		if (l > 0.0f)
			*this *= 1.0f / std::sqrt(l);
	}
};

constexpr Vec2 operator*(float k, const Vec2& v) { return v * k; }
constexpr float Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }

struct Vec3
{
	float x = 0.0f, y = 0.0f, z = 0.0f;

	constexpr Vec3() = default;
	constexpr Vec3(float in_x, float in_y, float in_z) : x(in_x), y(in_y), z(in_z) {}
	constexpr Vec3(const Vec2& xy, float in_z) : x(xy.x), y(xy.y), z(in_z) {}

	constexpr Vec2 xy() const { return {x, y}; }

	constexpr Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
	constexpr Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
	constexpr Vec3 operator-() const { return {-x, -y, -z}; }
	constexpr Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
	constexpr Vec3 operator/(float k) const { return {x / k, y / k, z / k}; }
	constexpr Vec3& operator+=(const Vec3& v) { x += v.x; y += v.y; z += v.z; return *this; }
	constexpr Vec3& operator-=(const Vec3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
	constexpr Vec3& operator*=(float k) { x *= k; y *= k; z *= k; return *this; }
	constexpr bool operator==(const Vec3&) const = default;

	constexpr float SquareLength() const { return x * x + y * y + z * z; }
	float Length() const { return std::sqrt(SquareLength()); }
	// No zero check: callers pass non-zero vectors (see NormalizeSafe for outside data).
	void Normalize() { *this *= 1.0f / std::sqrt(SquareLength()); }
	// Leaves a zero or non-finite vector unchanged and reports false.
	bool NormalizeSafe()
	{
		const float l = SquareLength();
		// !(l > 0) also rejects NaN, and isfinite rejects overflow, for example components of 1e20
		// whose squares are infinite.
		if (!(l > 0.0f) || !std::isfinite(l))
			return false;
		*this *= 1.0f / std::sqrt(l);
		return true;
	}
};

constexpr Vec3 operator*(float k, const Vec3& v) { return v * k; }
constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b)
{
	// Right-handed: Cross((1,0,0), (0,1,0)) is (0,0,1).
	return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace Varkhold
