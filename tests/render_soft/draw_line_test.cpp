/*
 * Tests DrawLine on a 40 x 40 guarded frame. Coordinates go in as 16.16 fixed point through F.
 * Each MakeLineState carries a rectangle, a colour and a thickness, as the tests' own comments
 * read them. Black drawn over the white background averages to c_grey, so the tests count changed
 * pixels, read chosen ones and, at the end, check the guard canaries.
 */
#include "drawers_test_frame.h"

#include "render_soft/draw_line.h"

#include <gtest/gtest.h>

#include <limits>

namespace Varkhold
{

using TestSupport::DrawersFrame;

namespace
{

// Scales pixels to 16.16 fixed point and truncates toward zero: F(7.3) is 478412, and F(9.9) is
// 648806, just short of F(10) = 655360.
constexpr int32_t F(double pixels)
{
	return int32_t(pixels * 65536.0);
}

constexpr uint32_t c_black = 0x00000000;
// Per channel (0xFF + 0x00) / 2 = 0x7F, and the background's zero alpha byte is kept.
constexpr uint32_t c_grey = 0x007F7F7F; // white averaged with black

struct LineFixture
{
	DrawersFrame frame{40, 40};
	// Declared after frame because members initialise in declaration order and the writer takes
	// frame's context.
	FrameWriter writer{frame.Context()};

	// Scans a fixed 40 columns of row y, which matches the fixture's frame width.
	size_t CountInRow(uint32_t y)
	{
		size_t count = 0;
		for (uint32_t x = 0; x < 40; ++x)
			count += frame.At(x, y) != DrawersFrame::c_background;
		return count;
	}
};

} // namespace

TEST(DrawLine, HorizontalThickLineCoversColumnsAndRowsAroundItsCentre)
{
	LineFixture f;
	// Running from x 10 back to x 2 changes columns 2 to 9, eight pixels, so the end column is
	// left out whichever way the line runs.
	DrawLine(f.writer, MakeLineState(0, 0, 40, 40, c_black, 1), F(10), F(5), F(2), F(5));
	for (uint32_t x = 2; x < 10; ++x)
		EXPECT_EQ(f.frame.At(x, 5), c_grey) << x;
	EXPECT_EQ(f.frame.CountChanged(), 8u);

	f.frame.Clear();
	// Ten columns (2 to 11) times three rows (19 to 21) gives 30 pixels.
	DrawLine(f.writer, MakeLineState(0, 0, 40, 40, c_black, 3), F(2), F(20), F(12), F(20));
	EXPECT_EQ(f.frame.CountChanged(), 30u);
	EXPECT_EQ(f.frame.At(2, 19), c_grey);
	EXPECT_EQ(f.frame.At(11, 21), c_grey);
}

TEST(DrawLine, ZeroLengthAndEqualExtents)
{
	LineFixture f;
	// Even with thickness 3, a line whose ends coincide draws nothing.
	DrawLine(f.writer, MakeLineState(0, 0, 40, 40, c_black, 3), F(7.3), F(7.3), F(7.3), F(7.3));
	EXPECT_EQ(f.frame.CountChanged(), 0u);

	// Equal extents walk row by row: one pixel in each of the rows 0 to 7.
	DrawLine(f.writer, MakeLineState(0, 0, 40, 40, c_black, 1), F(0), F(0), F(8), F(8));
	for (uint32_t y = 0; y < 8; ++y)
		EXPECT_EQ(f.CountInRow(y), 1u) << y;
	// The end point (8, 8) is excluded here too, so the count is 8, not 9.
	EXPECT_EQ(f.frame.CountChanged(), 8u);
}

TEST(DrawLine, ClipRectangle)
{
	LineFixture f;
	const LineState clip = MakeLineState(10, 10, 30, 30, c_black, 5);
	// From below the bottom edge up into the rectangle: rows 15 to 29 only.
	DrawLine(f.writer, MakeLineState(10, 10, 30, 30, c_black, 1), F(20), F(38), F(20), F(15));
	// The line runs from row 38 up to 15 and is cut at the excluded bottom edge 30, which leaves
	// rows 15 to 29, 15 pixels.
	EXPECT_EQ(f.frame.CountChanged(), 15u);
	EXPECT_EQ(f.frame.At(20, 29), c_grey);
	EXPECT_EQ(f.frame.At(20, 30), DrawersFrame::c_background);

	// Wholly below, left, right or above: skipped.
	f.frame.Clear();
	// Starts on row 30, the rectangle's excluded bottom edge, and goes further down.
	DrawLine(f.writer, clip, F(20), F(30), F(25), F(39));
	// Ends at x 9.9, short of the left edge 10.
	DrawLine(f.writer, clip, F(2), F(12), F(9.9), F(20));
	// Starts on column 30, the excluded right edge.
	DrawLine(f.writer, clip, F(30), F(12), F(35), F(20));
	// Ends at y 9.9, short of the top edge 10.
	DrawLine(f.writer, clip, F(12), F(0), F(20), F(9.9));
	EXPECT_EQ(f.frame.CountChanged(), 0u);

	// The thickness is cut at the rectangle too: columns 8 to 12 become 10 to 12.
	DrawLine(f.writer, clip, F(10), F(12), F(10), F(20));
	// Eight rows (12 to 19) times three columns (10 to 12).
	EXPECT_EQ(f.frame.CountChanged(), 8u * 3u);
	EXPECT_EQ(f.frame.At(9, 15), DrawersFrame::c_background);
}

TEST(DrawLine, NeverWritesOutsideTheFrame)
{
	LineFixture f;
	constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
	const LineState huge = MakeLineState(-1000, -1000, 1000, 1000, c_black, 9);
	// The rectangle is far larger than the frame, so only the frame's own bounds can keep these
	// writes inside.
	DrawLine(f.writer, huge, F(-50), F(-3), F(90), F(45));
	DrawLine(f.writer, huge, F(20), F(-500), F(21), F(500));
	// Coordinates at the int32 extremes, whose differences do not fit in an int32.
	DrawLine(f.writer, huge, lo, lo, hi, hi);
	DrawLine(f.writer, huge, lo, hi, hi, lo);
	DrawLine(f.writer, huge, lo, 0, hi, 1);
	// A thickness of 1000 is far wider than the frame.
	DrawLine(f.writer, MakeLineState(0, 0, 40, 40, c_black, 1000), F(0), F(20), F(39), F(21));
	DrawLine(f.writer, MakeLineState(30, 30, 10, 10, c_black, 1), F(0), F(0), F(39), F(39)); // empty rectangle
	// Proves that at least one call drew, so the intact guards are not trivially true.
	EXPECT_GT(f.frame.CountChanged(), 0u);
	f.frame.ExpectGuardsIntact();
}

} // namespace Varkhold
