/*
 * Applies the level's teleports, wind and damage zones to each actor, and fills the per-cell
 * layers that drive wind and damage. SetWindZone and SetDamageZone write a clamped cell rectangle
 * of wind_field_ or death_field_ from procedure command arguments. ApplyTeleportsWindAndDamage
 * then, for one actor, takes the first matching teleport, pushes the actor by the interpolated
 * wind, and hits it with the damage of its cell. Zone commands change only what later calls of
 * ApplyTeleportsWindAndDamage read.
 */
#include "server/map.h"

#include "server/map_mechanics_helpers.h"

#include <algorithm>
#include <cmath>

// Teleports, wind and damage zones acting on every actor.

namespace Varkhold
{

namespace
{

// Compared with the squared distance from the teleport cell's center, using a strict less-than.
constexpr float c_teleport_square_reach = 0.16000001f;
constexpr float c_teleport_floor_radius = 0.234375f;
// One of the ids 17, 18 and 19 is picked at random.
constexpr uint8_t c_sound_teleport_first = 17; // one of three
constexpr float c_body_height = 0.9f;
constexpr int32_t c_last_cell = int32_t(MapData::c_size) - 1;

// A teleport destination below 64 is a cell corner, from 64 on it is in 1/256 cell.
float TeleportCoordinate(const uint16_t value)
{
	// Below MapData::c_size the value is a whole cell, from there on it counts 1/256 cell: 10
	// gives 10.0, and 2688 gives 10.5.
	return value < MapData::c_size ? float(value) : float(value) / 256.0f;
}

// The cell rectangle (a0, a1) .. (a2, a3) of a zone command, clamped to the grid.
struct CellRect
{
	// Both corners are inclusive.
	int32_t x0, y0, x1, y1;
};

CellRect ZoneRect(const MapData::Procedure::ActionCommand& command)
{
	// Arguments are clamped to the grid but not ordered; when x0 > x1 or y0 > y1, FillRect visits
	// no cell.
	return {
		std::max(0, TruncToInt(command.args[0])), std::max(0, TruncToInt(command.args[1])),
		std::min(c_last_cell, TruncToInt(command.args[2])), std::min(c_last_cell, TruncToInt(command.args[3]))};
}

template <typename Cell, typename Func>
void FillRect(Cell* grid, const CellRect& rect, const Func& func)
{
	// Cells are stored row by row: x + y * MapData::c_size.
	for (int32_t y = rect.y0; y <= rect.y1; ++y)
		for (int32_t x = rect.x0; x <= rect.x1; ++x)
			func(grid[uint32_t(x) + uint32_t(y) * MapData::c_size]);
}

} // namespace

void Map::ApplyTeleportsWindAndDamage(
	const uint16_t actor_id, MonsterBase& actor, const Time now, const float dt, const int32_t third_seconds)
{
	if (!IsFinite(actor.Position()))
		return;

	for (const MapData::Teleport& teleport : map_data_->teleports)
	{
		const Vec2 source(float(teleport.from_x) + 0.5f, float(teleport.from_y) + 0.5f);
		if (!((actor.Position().xy() - source).SquareLength() < c_teleport_square_reach))
			continue;
		const Vec2 destination(TeleportCoordinate(teleport.to_x), TeleportCoordinate(teleport.to_y));
		actor.Teleport(Vec3(destination, GetFloorLevel(destination, c_teleport_floor_radius)), teleport.angle);
		PlayMapEventSound(Vec3(destination, 1.0f), uint8_t(c_sound_teleport_first + random_->Rand() % 3u));
		// Only the first matching teleport acts.
		break;
	}

	// Wind, interpolated between the centers of the four cells around the actor.
	Vec3 position = actor.Position();
	// (cx, cy) is the cell whose center lies at or below and left of the actor. Requiring cx <
	// c_last_cell keeps cx + 1 inside the grid. For example, x = 10.75 gives cx = 10 and fx =
	// 0.25, so weights of 0.75 and 0.25.
	const int32_t cx = TruncToInt(position.x - 0.5f), cy = TruncToInt(position.y - 0.5f);
	if (cx >= 0 && cy >= 0 && cx < c_last_cell && cy < c_last_cell)
	{
		const float fx = position.x - float(cx) - 0.5f, fy = position.y - float(cy) - 0.5f;
		const auto wind = [&](int32_t x, int32_t y)
		{
			const WindCell& cell = wind_field_[uint32_t(x) + uint32_t(y) * c_grid_size];
			return Vec2(float(cell.x), float(cell.y));
		};
		const Vec2 w = wind(cx, cy) * ((1.0f - fx) * (1.0f - fy)) + wind(cx + 1, cy) * (fx * (1.0f - fy)) +
			wind(cx, cy + 1) * ((1.0f - fx) * fy) + wind(cx + 1, cy + 1) * (fx * fy);
		if (w != Vec2())
		{
			// The actor moves by half the wind per second, and z is unchanged. For example, wind
			// (4, 0) with dt 0.1 moves it 0.2 in x.
			position += Vec3(w * (dt * 0.5f), 0.0f);
			actor.SetPosition(position);
		}
	}

	// Damage uses the position after the wind push and applies only when third_seconds is
	// positive.
	if (third_seconds <= 0 || !(position.x >= 0.0f && position.y >= 0.0f) ||
		!(position.x < float(c_grid_size) && position.y < float(c_grid_size)))
		return;
	const DamageCell& zone = death_field_[uint32_t(position.x) + uint32_t(position.y) * c_grid_size];
	// Heights are stored in 1/64 units, so z_top 128 means 2.0. Damage is multiplied by
	// third_seconds.
	if (zone.damage != 0 && float(zone.z_top) / 64.0f >= position.z && position.z + c_body_height >= float(zone.z_bottom) / 64.0f)
		actor.Hit(int32_t(zone.damage) * third_seconds, Vec2(), 0, *this, actor_id, now);
}

void Map::SetDamageZone(const ActionCommand& command, const bool on)
{
	// Each argument is clamped to a byte before it is stored.
	const uint8_t damage = uint8_t(ClampInt(TruncToInt(command.args[6]), 0, 255));
	const uint8_t bottom = uint8_t(ClampInt(TruncToInt(command.args[4]), 0, 255));
	const uint8_t top = uint8_t(ClampInt(TruncToInt(command.args[5]), 0, 255));
	FillRect(death_field_.data(), ZoneRect(command), [&](DamageCell& cell)
	{
		if (!on)
		{
			// Turning a zone off zeroes only the damage and leaves the heights.
			cell.damage = 0;
			return;
		}
		cell.damage = damage;
		cell.z_bottom = bottom;
		cell.z_top = top;
	});
}

void Map::SetWindZone(const ActionCommand& command, const bool on)
{
	// Turning a zone off writes zero wind to every cell of the rectangle.
	const int8_t x = on ? int8_t(ClampInt(TruncToInt(command.args[4]), -128, 127)) : 0;
	const int8_t y = on ? int8_t(ClampInt(TruncToInt(command.args[5]), -128, 127)) : 0;
	FillRect(wind_field_.data(), ZoneRect(command), [&](WindCell& cell)
	{
		cell.x = x;
		cell.y = y;
	});
}

} // namespace Varkhold
