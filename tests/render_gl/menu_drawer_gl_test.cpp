/*
 * Checks MenuDrawerGL on a GL context from the fixture by drawing into the frame and then reading
 * pixels back. SetUp builds small CEL pictures, each filled with one known palette index, and
 * passes them to the drawer as named resources. It stores the drawer's menu scale in ms_, so every
 * expected offset is a picture size times that scale, and it clears the frame first. Each test
 * then reads single pixels and counts lit pixels in rectangles to check placement, orientation,
 * colour and input clamping. ReadPixel and CountLit rows count from the top; some drawer calls
 * take rows counted from the bottom.
 */
#include "drawers_gl_test_fixture.h"

#include "render_gl/menu_drawer_gl.h"

#include <cmath>
#include <limits>

namespace Varkhold
{
namespace
{

using PictureColor = IMenuDrawer::PictureColor;

// A picture of one index with its first row in another, to see which way up it is drawn.
FileContent MakeMarkedCel(uint16_t width, uint16_t height, uint8_t index, uint8_t first_row_index)
{
	FileContent pixels(size_t(width) * height, index);
	// The first `width` bytes are the first stored row, so a picture drawn upside down shows
	// first_row_index at its bottom instead of its top.
	std::fill_n(pixels.begin(), width, first_row_index);
	return TestFixtures::MakeCel(width, height, pixels);
}

// The loading bar: upper half index 80 (empty), lower half 81 (filled).
FileContent MakeLoading()
{
	FileContent pixels(101 * 20, 80);
	// The offset 101 * 10 skips the first ten rows of the 101-wide bar.
	std::fill(pixels.begin() + 101 * 10, pixels.end(), uint8_t(81));
	return TestFixtures::MakeCel(101, 20, pixels);
}

class MenuDrawerGLTest : public TestSupport::DrawersGLTest
{
protected:
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		// When the base fixture skips the test, drawer_ is never created, and TearDown then resets
		// an empty pointer.
		if (IsSkipped())
			return;
		// M_MAIN is 200 x 40 in index 112; no picture is given for NewGame, which the first test
		// relies on.
		drawer_ = std::make_unique<MenuDrawerGL>(settings_, context_,
			MakeResources({
				{"M_TILE1.CEL", TestSupport::MakeFilledCel(64, 64, 60)},
				{"LOADING.CEL", MakeLoading()},
				{"M_PAUSE.CEL", MakeMarkedCel(20, 10, 90, 91)},
				{"GROUND.CEL", TestSupport::MakeFilledCel(8, 8, 95)},
				{"M_MAIN.CEL", TestSupport::MakeFilledCel(200, 40, 112)},
				{"PTORS.CEL", MakeMarkedCel(10, 12, 224, 225)},
			}));
		// Every expected coordinate below multiplies picture sizes by this scale.
		ms_ = int(drawer_->GetMenuScale());
		ClearBlack();
	}
	void TearDown() override
	{
		// The drawer is released before the base fixture tears down its own state.
		drawer_.reset();
		DrawersGLTest::TearDown();
	}

	std::unique_ptr<MenuDrawerGL> drawer_;
	int ms_ = 1;
};

TEST_F(MenuDrawerGLTest, MenuPictureRowsInTheirColours)
{
	const PictureSize size = drawer_->GetPictureSize(IMenuDrawer::MenuPicture::Main);
	EXPECT_EQ(size.width, 200u);
	EXPECT_EQ(size.height, 48u);
	// A picture absent from the resources reports width 0.
	EXPECT_EQ(drawer_->GetPictureSize(IMenuDrawer::MenuPicture::NewGame).width, 0u) << "missing picture";

	const int x = 10, y = 100; // lower-left corner, from the bottom
	// One colour per picture row: the upper 20 source rows must appear as index 112 + 64 (Current)
	// and the lower ones as 112 + 96 (Unavailable).
	const PictureColor rows[2]{PictureColor::Current, PictureColor::Unavailable};
	drawer_->DrawMenuPicture(x, y, IMenuDrawer::MenuPicture::Main, rows);
	const auto from_top = [&](int from_bottom) { return Height() - 1 - from_bottom; };
	EXPECT_EQ(ReadPixel(x, from_top(y + 40 * ms_ - 1)), 0u) << "transparent margin above";
	EXPECT_EQ(ReadPixel(x, from_top(y + 30 * ms_)), Color(112 + 64)) << "top row current";
	EXPECT_EQ(ReadPixel(x + 200 * ms_ - 1, from_top(y + 10 * ms_)), Color(112 + 96)) << "second row unavailable";
	// One pixel past the right edge, x + 200 * ms_, is already black.
	EXPECT_EQ(ReadPixel(x + 200 * ms_, from_top(y + 10 * ms_)), 0u);
	EXPECT_EQ(CountLit(0, 0, Width(), from_top(y + 40 * ms_)), 0u);
	EXPECT_EQ(CountLit(0, from_top(y - 1), Width(), Height()), 0u);

	// An out-of-range picture and a null row array are only required to return; no pixel is
	// checked after them.
	drawer_->DrawMenuPicture(x, y, IMenuDrawer::MenuPicture(7), rows);
	drawer_->DrawMenuPicture(x, y, IMenuDrawer::MenuPicture::Main, nullptr);
}

TEST_F(MenuDrawerGLTest, LoadingBarSplitsAtTheRoundedProgress)
{
	const int x0 = (Width() - ms_ * 101) / 2;
	const int row = Height() / 2;
	struct Case
	{
		float progress;
		int filled;
	};
	// 0.5 of 101 columns is 50.5, which rounds to 51 filled; 1.5 clamps to all 101; -1 and NaN
	// give none.
	const Case cases[]{{0.5f, 51}, {1.5f, 101}, {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
	for (const Case& c : cases)
	{
		ClearBlack();
		drawer_->DrawLoading(c.progress);
		// The two guards avoid reading outside the bar when it is fully empty or fully filled.
		if (c.filled > 0)
		{
			EXPECT_EQ(ReadPixel(x0 + ms_ * c.filled - 1, row), Color(81)) << c.progress;
		}
		if (c.filled < 101)
		{
			EXPECT_EQ(ReadPixel(x0 + ms_ * c.filled, row), Color(80)) << c.progress;
		}
		// Whatever the split, the whole bar row and nothing else is lit.
		EXPECT_EQ(CountLit(0, row, Width(), row + 1), size_t(101 * ms_)) << c.progress;
	}
}

TEST_F(MenuDrawerGLTest, ConsoleBackgroundSlidesOverTheUpperHalf)
{
	drawer_->DrawConsoleBackground(0.0f);
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), 0u);
	drawer_->DrawConsoleBackground(1.0f);
	// At 1.0 every pixel of the upper half, counted from the top, is lit; at 0.0 nothing is.
	EXPECT_EQ(CountLit(0, 0, Width(), Height() / 2), size_t(Width()) * size_t(Height() / 2));
	EXPECT_EQ(CountLit(0, Height() / 2, Width(), Height()), 0u);
}

TEST_F(MenuDrawerGLTest, PicturesAreUpright)
{
	drawer_->DrawPaused();
	// The picture is centred: (Height - 10 * ms_) / 2 is its bottom counted from the bottom,
	// converted here to its top row counted from the top.
	const int pause_x = (Width() - ms_ * 20) / 2, pause_top = Height() - (Height() - ms_ * 10) / 2 - ms_ * 10;
	EXPECT_EQ(ReadPixel(pause_x, pause_top), Color(91));
	EXPECT_EQ(ReadPixel(pause_x, pause_top + ms_), Color(90));

	drawer_->DrawPlayerTorso(300, 50, 11);
	// DrawPlayerTorso takes its top-left corner in rows counted from the top, so (300, 50) holds
	// the first row, index 225.
	EXPECT_EQ(ReadPixel(300, 50), Color(225)) << "colour 11 is colour 0";
	EXPECT_EQ(ReadPixel(300 + 10 * ms_ - 1, 50 + 12 * ms_ - 1), Color(224));
	EXPECT_EQ(ReadPixel(300, 50 + 12 * ms_), 0u);
	drawer_->DrawPlayerTorso(400, 50, 1);
	// Colour 1 moves index 224 down by 32.
	EXPECT_EQ(ReadPixel(400, 60), Color(224 - 32));
}

TEST_F(MenuDrawerGLTest, PanelAndGameBackground)
{
	const int x = 100, y = 100, w = 200, h = 120;
	drawer_->DrawMenuBackground(x, y, w, h);
	const int top = Height() - (y + h + 13 * ms_);
	const int bottom = Height() - (y - 3 * ms_);
	// The lit area is exactly the panel plus a border of 3 * ms_ left, right and below and 13 *
	// ms_ above, so nothing outside that rectangle is drawn.
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), size_t(w + 6 * ms_) * size_t(h + 16 * ms_));
	EXPECT_EQ(CountLit(x - 3 * ms_, top, x + w + 3 * ms_, bottom), size_t(w + 6 * ms_) * size_t(h + 16 * ms_));
	// The panel's middle is the plain tile.
	const uint32_t middle = ReadPixel(x + w / 2, Height() - (y + h / 2));
	// Checked per channel with a tolerance of 1, not as an exact Color().
	EXPECT_NEAR(double(middle >> 16), 60.0, 1.0);
	EXPECT_NEAR(double((middle >> 8) & 0xFF), 195.0, 1.0);

	drawer_->DrawGameBackground();
	// GROUND.CEL (8 x 8, index 95) must reach both opposite corners of the frame.
	EXPECT_EQ(ReadPixel(0, 0), Color(95));
	EXPECT_EQ(ReadPixel(Width() - 1, Height() - 1), Color(95));
}

} // namespace
} // namespace Varkhold
