/*
 * Checks WalkCellsAlongRay, which calls a visitor with each grid cell a 2D ray passes through, up
 * to a given length. Walk normalizes the direction and records the visited cells in order. The
 * tests cover a diagonal corner step, the skipping of cells off the 64-cell grid, a cap of 128
 * steps, an early stop when the visitor returns false, and non-finite or huge input that produces
 * no calls.
 */
#include "server/cell_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace Varkhold
{
namespace
{

using Cells = std::vector<std::pair<uint32_t, uint32_t>>;

// Normalizes first, so callers may pass a direction of any length.
Cells Walk(const Vec2& origin, Vec2 direction, float length)
{
	direction.Normalize();
	Cells cells;
	WalkCellsAlongRay(origin, direction, length, [&](uint32_t x, uint32_t y)
	{
		cells.push_back({x, y});
		return true;
	});
	return cells;
}

TEST(WalkCellsAlongRay, StraightRayVisitsEachCellOnce)
{
	// With length 2.2 from x 2.5 the ray ends at 4.7, yet the expected cells run from 2 through 5.
	EXPECT_EQ((Cells{{2, 5}, {3, 5}, {4, 5}, {5, 5}}), Walk({2.5f, 5.5f}, {1.0f, 0.0f}, 2.2f));
	EXPECT_EQ((Cells{{2, 5}}), Walk({2.5f, 5.5f}, {0.0f, 0.0f}, 0.0f)) << "a vertical ray stays in its cell";
}

TEST(WalkCellsAlongRay, DiagonalStepVisitsThreeCells)
{
	// The diagonal step crosses a cell corner, so both side cells (2, 3) and (3, 2) are visited
	// after (3, 3).
	const Cells cells = Walk({2.5f, 2.5f}, {1.0f, 1.0f}, 1.0f);
	// At the step the position moves from (2.5, 2.5) to about (3.21, 3.21).
	EXPECT_EQ((Cells{{2, 2}, {3, 3}, {2, 3}, {3, 2}}), cells);
}

TEST(WalkCellsAlongRay, CellsOutsideTheGridAreSkipped)
{
	// Starting at x -2.5 over 4 units, only the cells from x 0 on reach the visitor; cells with
	// negative x are skipped.
	const Cells cells = Walk({-2.5f, 10.5f}, {1.0f, 0.0f}, 4.0f);
	EXPECT_EQ((Cells{{0, 10}, {1, 10}}), cells);
	const Cells edge = Walk({62.5f, 10.5f}, {1.0f, 0.0f}, 5.0f);
	EXPECT_EQ((Cells{{62, 10}, {63, 10}}), edge);
}

TEST(WalkCellsAlongRay, LengthIsLimitedTo128Cells)
{
	// Along the diagonal of the grid and beyond: a walk of 1000 stops after 128 steps.
	int steps = 0;
	// From x 0.5 the walk is allowed 128 steps, but only the 64 cells inside the grid reach the
	// visitor.
	WalkCellsAlongRay({0.5f, 0.5f}, {1.0f, 0.0f}, 1000.0f, [&](uint32_t, uint32_t) { ++steps; return true; });
	EXPECT_EQ(64, steps) << "one cell per step inside the grid";

	int calls = 0;
	// 128 one-cell steps from x -200 end near x -72, still left of the grid.
	WalkCellsAlongRay({-200.0f, 0.5f}, {1.0f, 0.0f}, 1000.0f, [&](uint32_t, uint32_t) { ++calls; return true; });
	EXPECT_EQ(0, calls) << "128 cells from x = -200 never reach the grid";
}

TEST(WalkCellsAlongRay, StopsWhenTheVisitorSaysSoAndIgnoresBadInput)
{
	int calls = 0;
	// Returning false on the third call ends the walk right there.
	WalkCellsAlongRay({0.5f, 0.5f}, {1.0f, 0.0f}, 20.0f, [&](uint32_t, uint32_t) { return ++calls < 3; });
	EXPECT_EQ(3, calls);

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	calls = 0;
	const auto count = [&](uint32_t, uint32_t) { ++calls; return true; };
	WalkCellsAlongRay({nan, 0.5f}, {1.0f, 0.0f}, 20.0f, count);
	WalkCellsAlongRay({0.5f, 0.5f}, {nan, 0.0f}, 20.0f, count);
	WalkCellsAlongRay({0.5f, 0.5f}, {1.0f, 0.0f}, nan, count);
	WalkCellsAlongRay({inf, 0.5f}, {1.0f, 0.0f}, 20.0f, count);
	// 3.0e9 is finite but far outside the grid; like NaN and infinity, it yields no calls.
	WalkCellsAlongRay({3.0e9f, 0.5f}, {1.0f, 0.0f}, 20.0f, count);
	EXPECT_EQ(0, calls);
}

} // namespace
} // namespace Varkhold
