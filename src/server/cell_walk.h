#pragma once

#include "common/vec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Varkhold
{

// The longest horizontal walk of a ray, in cells.
constexpr float c_max_cell_walk_length = 128.0f;

// Visits the cells under a horizontal ray at every whole step 0 .. ceil(length)
// along the unit direction. When both coordinates change in one step the three
// cells (new x, new y), (old x, new y) and (new x, old y) are visited, so a
// diagonal never slips between two corners. Cells outside the 64 x 64 grid are
// skipped. The visitor returns false to stop the walk.
template <typename Visitor>
void WalkCellsAlongRay(const Vec2& origin, const Vec2& unit_direction, float length, const Visitor& visit)
{
	constexpr int32_t c_grid = 64;
	if (!std::isfinite(origin.x) || !std::isfinite(origin.y) ||
		!std::isfinite(unit_direction.x) || !std::isfinite(unit_direction.y) || !(length >= 0.0f))
		return;
	length = std::min(length, c_max_cell_walk_length);

	const auto cell = [](float v) { return int32_t(std::floor(v)); };
	// False stops the walk.
	const auto visit_inside = [&](int32_t x, int32_t y)
	{
		if (x < 0 || y < 0 || x >= c_grid || y >= c_grid)
			return true;
		return bool(visit(uint32_t(x), uint32_t(y)));
	};

	// Far outside the grid the cell numbers would not fit; such rays touch nothing.
	const float c_limit = 1.0e6f;
	if (std::abs(origin.x) > c_limit || std::abs(origin.y) > c_limit)
		return;

	int32_t old_x = cell(origin.x), old_y = cell(origin.y);
	if (!visit_inside(old_x, old_y))
		return;
	const int32_t steps = int32_t(std::ceil(length));
	for (int32_t i = 1; i <= steps; ++i)
	{
		const Vec2 p = origin + unit_direction * float(i);
		const int32_t x = cell(p.x), y = cell(p.y);
		if (x != old_x && y != old_y)
		{
			if (!visit_inside(x, y) || !visit_inside(old_x, y) || !visit_inside(x, old_y))
				return;
		}
		else if (x != old_x || y != old_y)
		{
			if (!visit_inside(x, y))
				return;
		}
		old_x = x;
		old_y = y;
	}
}

} // namespace Varkhold
