#pragma once

#include "common/vec.h"
#include "net/messages.h"

#include <cstdint>

namespace Varkhold
{

// Factors of the fraction bytes: just under 255, so that 1.0 never overflows the byte.
constexpr float c_move_acceleration_fraction_factor = 254.5f;
constexpr float c_weapon_switch_fraction_factor = 254.9f;

MessageCoord CoordToMessageCoord(float coord);
float MessageCoordToCoord(MessageCoord coord);

MessagePosition PositionToMessagePosition(const Vec3& position);
Vec3 MessagePositionToPosition(const MessagePosition& position);

MessagePosition2 Position2ToMessagePosition(const Vec2& position);
MessagePosition2 Position2ToMessagePosition(const Vec3& position); // x and y
Vec2 Message2PositionToPosition(const MessagePosition2& position);

MessageAngle AngleToMessageAngle(float angle);
float MessageAngleToAngle(MessageAngle angle); // in [0, 2pi)

// A value in [0, 1] times the factor, truncated; values outside are clamped.
uint8_t FractionToByte(float value, float factor);
// Also decodes intensity bytes (0 to 255).
float ByteToFraction(uint8_t value);

} // namespace Varkhold
