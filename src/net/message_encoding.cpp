#include "net/message_encoding.h"

#include "common/math_utils.h"

#include <cmath>

namespace Varkhold
{

namespace
{

// Truncates toward zero and keeps the low 16 bits. Values no integer type can
// hold (and NaN) give 0, where a plain cast would be undefined.
uint16_t TruncateToLow16Bits(float value)
{
	if (!(std::fabs(value) < 9.2e18f))
		return 0;
	return uint16_t(uint64_t(int64_t(value)));
}

} // namespace

MessageCoord CoordToMessageCoord(float coord)
{
	float scaled = coord * 256.0f;
	const float magnitude = std::fabs(scaled);
	// Halves go away from zero; the addend is the float just below 0.5, so that
	// values just below a half do not round up in float arithmetic.
	if (magnitude < 8388608.0f)
		scaled = std::copysign(std::trunc(magnitude + 0.49999997f), scaled);
	return MessageCoord(TruncateToLow16Bits(scaled));
}

float MessageCoordToCoord(MessageCoord coord)
{
	return float(coord) * (1.0f / 256.0f);
}

MessagePosition PositionToMessagePosition(const Vec3& position)
{
	return {CoordToMessageCoord(position.x), CoordToMessageCoord(position.y), CoordToMessageCoord(position.z)};
}

Vec3 MessagePositionToPosition(const MessagePosition& position)
{
	return {MessageCoordToCoord(position.x), MessageCoordToCoord(position.y), MessageCoordToCoord(position.z)};
}

MessagePosition2 Position2ToMessagePosition(const Vec2& position)
{
	return {CoordToMessageCoord(position.x), CoordToMessageCoord(position.y)};
}

MessagePosition2 Position2ToMessagePosition(const Vec3& position)
{
	return Position2ToMessagePosition(position.xy());
}

Vec2 Message2PositionToPosition(const MessagePosition2& position)
{
	return {MessageCoordToCoord(position.x), MessageCoordToCoord(position.y)};
}

MessageAngle AngleToMessageAngle(float angle)
{
	constexpr float c_factor = 65536.0f / c_two_pi;
	return TruncateToLow16Bits(angle * c_factor);
}

float MessageAngleToAngle(MessageAngle angle)
{
	constexpr float c_factor = c_two_pi / 65536.0f;
	return float(angle) * c_factor;
}

uint8_t FractionToByte(float value, float factor)
{
	if (!(value > 0.0f))
		return 0;
	if (value > 1.0f)
		value = 1.0f;
	return uint8_t(value * factor);
}

float ByteToFraction(uint8_t value)
{
	return float(value) * (1.0f / 255.0f);
}

} // namespace Varkhold
