#pragma once

#include "resources/map_data.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Varkhold
{

// Readings of the level's procedure arguments and links. The level files are
// outside input: every float becomes an integer through a checked conversion
// and every cell is tested against the grid before it indexes a layer.

// Truncates towards zero; NaN gives 0 and values beyond the range saturate.
inline int32_t TruncToInt(const float value)
{
	if (!(value == value))
		return 0;
	if (value >= 2147483520.0f)
		return std::numeric_limits<int32_t>::max();
	if (value <= -2147483648.0f)
		return std::numeric_limits<int32_t>::min();
	return int32_t(value);
}

inline int32_t ClampInt(const int32_t value, const int32_t min, const int32_t max)
{
	return value < min ? min : (value > max ? max : value);
}

// A cell coordinate truncated from an argument; false outside 0 .. 63.
inline bool TruncToCell(const float value, uint32_t& out_cell)
{
	if (!(value > -1.0f && value < float(MapData::c_size)))
		return false; // NaN too
	out_cell = uint32_t(TruncToInt(value));
	return true;
}

// The index element of the cell (a0, a1) of a command; kind None outside the grid.
inline MapData::IndexElement CommandCellElement(const MapData& map_data, const float arg_x, const float arg_y)
{
	uint32_t x = 0, y = 0;
	if (!TruncToCell(arg_x, x) || !TruncToCell(arg_y, y))
		return {};
	return map_data.map_index[x + y * MapData::c_size];
}

// The element of a cell given by two bytes; kind None outside the grid.
inline MapData::IndexElement CellElement(const MapData& map_data, const uint32_t x, const uint32_t y)
{
	if (x >= MapData::c_size || y >= MapData::c_size)
		return {};
	return map_data.map_index[x + y * MapData::c_size];
}

// Calls func(link) for every link whose cell holds the element. Links with
// cells outside the grid hold nothing.
template <typename Func>
void ForEachLinkAt(const MapData& map_data, const MapData::IndexElement element, const Func& func)
{
	if (element.GetKind() == MapData::IndexElement::None)
		return;
	for (const MapData::Link& link : map_data.links)
		if (CellElement(map_data, link.x, link.y).value == element.value)
			func(link);
}

// The same for the links of one type.
template <typename Func>
void ForEachLinkAt(const MapData& map_data, const MapData::IndexElement element, const MapData::Link::Type type, const Func& func)
{
	ForEachLinkAt(map_data, element, [&](const MapData::Link& link)
	{
		if (link.type == type)
			func(link);
	});
}

inline bool IsWallTextureWalkThrough(const MapData& map_data, const uint8_t texture_id)
{
	return texture_id < MapData::c_max_walls_textures && map_data.walls_textures[texture_id].flags[0];
}

inline bool IsWallTextureShootThrough(const MapData& map_data, const uint8_t texture_id)
{
	return texture_id < MapData::c_max_walls_textures && map_data.walls_textures[texture_id].flags[1];
}

// Sound numbers of the level: 0 is none, and a number beyond the byte the
// sound messages carry plays nothing.
inline bool ToSoundId(const int64_t number, uint8_t& out_sound_id)
{
	if (number <= 0 || number > 255)
		return false;
	out_sound_id = uint8_t(number);
	return true;
}

} // namespace Varkhold
