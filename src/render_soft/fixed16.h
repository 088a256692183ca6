#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// 16.16 fixed-point helpers of the software rasterizer. Set-up arithmetic is
// done in 64 bits so that no input coordinates can overflow it; results that
// the pixel loops keep in 32 bits are clamped, never wrapped.
namespace Varkhold::Fixed16
{

constexpr int64_t c_one = 1 << 16;
constexpr int64_t c_half = 1 << 15;

// Inverse depth 2^43 / z. Depths at or below 1/16 unit would not fit 31 bits
// (and zero or negative ones would divide by zero), so z is taken as at least
// 4097, which keeps both w and 2^43 / w inside int32.
constexpr int64_t c_min_depth = 4097;
constexpr int64_t c_max_inverse_depth = (int64_t(1) << 43) / c_min_depth;

constexpr int32_t ClampToInt32(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr int64_t InverseDepth(int64_t z)
{
	return (int64_t(1) << 43) / std::max(z, c_min_depth);
}

// The depth back from an inverse depth, the inverse depth held inside the range
// that keeps the result a positive int32.
constexpr int64_t DepthFromInverse(int64_t w)
{
	return (int64_t(1) << 43) / std::clamp<int64_t>(w, c_min_depth, c_max_inverse_depth);
}

// (numerator << 16) / denominator; denominator must not be 0.
constexpr int64_t Div(int64_t numerator, int64_t denominator)
{
	return (numerator * c_one) / denominator;
}

// The same, cut to the int32 range used by per-pixel steps.
constexpr int32_t DivClamped(int64_t numerator, int64_t denominator)
{
	return ClampToInt32(Div(numerator, denominator));
}

// (a * b) >> 16 held within [0, limit], for any 64-bit a and b in [0, 2^31).
inline int64_t MulShiftClamped(int64_t a, int64_t b, int64_t limit)
{
	// The usual case fits 64 bits (|a| < 2^32, b < 2^31); the rest takes 128.
	if (a > -(int64_t(1) << 32) && a < (int64_t(1) << 32)) [[likely]]
		return std::clamp<int64_t>((a * b) >> 16, 0, limit);
	const __int128 shifted = (__int128(a) * __int128(b)) >> 16;
	return shifted < 0 ? 0 : (shifted > limit ? limit : int64_t(shifted));
}

// Pixel row or column index of a 16.16 coordinate under the sample-at-centre rule.
constexpr int64_t SampleIndex(int64_t coordinate)
{
	return (coordinate + c_half) >> 16;
}

} // namespace Varkhold::Fixed16
