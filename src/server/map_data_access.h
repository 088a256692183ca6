#pragma once

#include "common/vec.h"
#include "resources/map_data.h"

namespace Varkhold
{

// Named readings of the level record's raw fields.

inline Vec2 WallEnd0(const MapData::Wall& wall) { return {wall.x0, wall.y0}; }
inline Vec2 WallEnd1(const MapData::Wall& wall) { return {wall.x1, wall.y1}; }

template <typename Placement>
Vec2 PlacementPosition(const Placement& placement)
{
	return {placement.x, placement.y};
}

// 141, 142, 143: keys; a low byte of 255: the animation starts stopped;
// non-zero: stands on the floor level and is no floor itself.
inline int32_t ModelKindCode(const MapData::ModelDescription& description) { return description.params[2]; }
// Non-zero: breakable; modulo 100 the effect of its destruction.
inline int32_t ModelDestructionCode(const MapData::ModelDescription& description) { return description.params[3]; }
inline int32_t ModelHitPoints(const MapData::ModelDescription& description) { return description.params[4]; }
// Height of the destruction effect above the model's middle, 1/128 cell.
inline int32_t ModelDestructionHeight(const MapData::ModelDescription& description) { return description.params[1]; }

} // namespace Varkhold
