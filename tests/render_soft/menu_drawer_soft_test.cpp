/*
 * Checks the software menu drawer on a DrawersFrame: most tests build resources from a few
 * hand-made CEL pictures, draw one operation, and compare chosen pixels with a palette index's
 * colour, the count of changed pixels and the guards around the frame. The last test runs every
 * operation on the sample resources at several sizes. Expected coordinates follow the menu scale,
 * 2 at 640 x 480, where each texel covers 2 x 2 pixels.
 */
#include "drawers_test_frame.h"

#include "render_soft/menu_drawer_soft.h"

#include <gtest/gtest.h>

#include <limits>

namespace Varkhold
{

using TestSupport::DrawersFrame;
using TestFixtures::MakeCel;

namespace
{

// frame is declared before drawer, so it is built first and destroyed last, and the drawer's
// context stays valid.
struct MenuFixture
{
	DrawersFrame frame;
	std::unique_ptr<MenuDrawerSoft> drawer;

	MenuFixture(uint32_t width, uint32_t height, const std::vector<TestFixtures::ArchiveFile>& files)
		: frame(width, height)
	{
		drawer = std::make_unique<MenuDrawerSoft>(frame.Context(), TestSupport::MakeResourcesWithFiles(files));
	}
};

// Width x height, index of each pixel given by the function of (x, y).
template <typename Function>
FileContent MakeCelOf(uint16_t width, uint16_t height, Function&& index_of)
{
	// Texels go row by row, x fastest, each index cut to its low 8 bits.
	FileContent pixels;
	for (uint16_t y = 0; y < height; ++y)
		for (uint16_t x = 0; x < width; ++x)
			pixels.push_back(uint8_t(index_of(x, y)));
	return MakeCel(width, height, pixels);
}

// Multiplies each colour byte by factor / 256 and keeps the top byte: 200 with factor 128 gives
// 100, and with 255 gives 199.
uint32_t Scaled(uint32_t color, uint32_t factor)
{
	uint32_t result = color & 0xFF000000u;
	for (uint32_t shift = 0; shift < 24; shift += 8)
		result |= ((((color >> shift) & 0xFFu) * factor) >> 8) << shift;
	return result;
}

} // namespace

TEST(MenuDrawerSoft, LoadingBarFillsByProgressWithinLimits)
{
	// Upper bar index 10, lower (filled) bar index 20; 640 x 480 has menu scale 2.
	MenuFixture f(640, 480, {{"LOADING.CEL", MakeCelOf(4, 4, [](int, int y) { return y < 2 ? 10 : 20; })}});
	ASSERT_EQ(f.drawer->GetMenuScale(), 2u);

	struct Case
	{
		float progress;
		uint32_t filled_columns;
	};
	// Progress above 1 fills all four columns, 0.5 fills two, and 0, negatives and NaN fill none;
	// filled columns come from the picture's lower half, the rest from its upper half.
	for (const Case c : {Case{1.5f, 4}, Case{1.0f, 4}, Case{0.5f, 2}, Case{0.0f, 0}, Case{-1.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}})
	{
		f.frame.Clear();
		f.drawer->DrawLoading(c.progress);
		// One bar only: 4 texel columns by 2 texel rows at scale 2, 8 x 4 pixels, of which row 241
		// is the last.
		EXPECT_EQ(f.frame.CountChanged(), 8u * 4u) << c.progress;
		// Centred: left (640 - 8) / 2, top (480 - 4) / 2.
		for (uint32_t column = 0; column < 4; ++column)
			EXPECT_EQ(f.frame.At(316 + column * 2 + 1, 241), DrawersFrame::ColorOf(column < c.filled_columns ? 20 : 10)) << c.progress;
	}
	f.frame.ExpectGuardsIntact();
}

TEST(MenuDrawerSoft, PlayerTorsoRecolorsOnlyTheColorRange)
{
	MenuFixture f(640, 480, {{"PTORS.CEL", MakeCel(3, 1, {230, 100, 255})}});
	struct Case
	{
		uint8_t color;
		uint8_t expected;
	};
	// Colour 11 draws like colour 0; colour 3 moves 230 to 86; colour 6 uses 0-15; 255 is 2 modulo 11.
	for (const Case c : {Case{0, 230}, Case{11, 230}, Case{3, 86}, Case{6, 6}, Case{255, 230 - 80}})
	{
		f.frame.Clear();
		f.drawer->DrawPlayerTorso(10, 20, c.color);
		// Texel 0 covers pixels 10-11 by 20-21; index 100 lies outside the recoloured range.
		// Colour 3 takes 144 from 230 and colour 2 takes 80.
		EXPECT_EQ(f.frame.At(11, 21), DrawersFrame::ColorOf(c.expected)) << int(c.color);
		EXPECT_EQ(f.frame.At(12, 20), DrawersFrame::ColorOf(100));
		EXPECT_EQ(f.frame.CountChanged(), 8u); // index 255 stays transparent
	}
}

TEST(MenuDrawerSoft, MenuPictureRowsInTheirColorVariants)
{
	// 2 x 32: stored rows of 20 lines are 40 / 20 = 2, with 4 blank lines above.
	MenuFixture f(640, 480, {{"M_MAIN.CEL", MakeCelOf(2, 32, [](int x, int y) { return x == 0 && y == 0 ? 112 : x == 0 && y == 20 ? 120 : 0; })}});
	const PictureSize size = f.drawer->GetPictureSize(IMenuDrawer::MenuPicture::Main);
	EXPECT_EQ(size.width, 2u);
	EXPECT_EQ(size.height, 40u);
	EXPECT_EQ(f.drawer->GetPictureSize(IMenuDrawer::MenuPicture(7)).width, 0u);

	struct Case
	{
		IMenuDrawer::PictureColor rows[2];
		uint8_t first, second;
	};
	using C = IMenuDrawer::PictureColor;
	// Current adds 64 to both stored indices here (112 to 176, 120 to 184) and Unavailable adds 96
	// (112 to 208, 120 to 216).
	const Case cases[]{
		{{C::Normal, C::Normal}, 112, 120},
		{{C::Current, C::Unavailable}, 176, 216},
		{{C::Unavailable, C::Current}, 208, 184},
		{{C(9), C::Normal}, 112, 120}, // an unknown colour draws the normal row
	};
	for (const Case& c : cases)
	{
		f.frame.Clear();
		f.drawer->DrawMenuPicture(100, 50, IMenuDrawer::MenuPicture::Main, c.rows);
		EXPECT_EQ(f.frame.At(100, 50 + 4 * 2), DrawersFrame::ColorOf(c.first));
		EXPECT_EQ(f.frame.At(101, 50 + 24 * 2 + 1), DrawersFrame::ColorOf(c.second));
		EXPECT_EQ(f.frame.CountChanged(), 8u); // index 0 is transparent
	}
	// Outside the frame: cut, not written past it.
	f.drawer->DrawMenuPicture(639, 479, IMenuDrawer::MenuPicture::Main, cases[0].rows);
	f.drawer->DrawMenuPicture(-3, -70, IMenuDrawer::MenuPicture::Network, cases[0].rows); // not loaded
	f.drawer->DrawMenuPicture(0, 0, IMenuDrawer::MenuPicture(3), cases[0].rows);
	f.frame.ExpectGuardsIntact();
}

TEST(MenuDrawerSoft, MenuBackgroundBands)
{
	// Tile index 1 + column, so the column tells which texel was taken.
	MenuFixture f(640, 480, {{"M_TILE1.CEL", MakeCelOf(64, 64, [](int x, int) { return 1 + x; })}});
	f.drawer->DrawMenuBackground(100, 100, 50, 30);
	// The tile is taken at screen x / 2 modulo 64, so it lines up with the frame rather than with
	// the box.
	const auto texel = [](uint32_t x) { return DrawersFrame::ColorOf(uint8_t(1 + ((x / 2) & 63))); };
	struct Case
	{
		uint32_t x, y, factor;
	};
	const Case cases[]{
		{110, 110, 192}, // body
		{110, 74, 255},  // outer top (y - 13t)
		{110, 98, 128},  // inner top
		{110, 130, 255}, // inner bottom
		{110, 135, 128}, // outer bottom
		{94, 110, 255},  // outer left
		{98, 110, 128},  // inner left
		{150, 110, 255}, // inner right
		{155, 110, 128}, // outer right
		{97, 80, 192},   // title strip
	};
	for (const Case& c : cases)
		EXPECT_EQ(f.frame.At(c.x, c.y), Scaled(texel(c.x), c.factor)) << c.x << "," << c.y;
	EXPECT_EQ(f.frame.At(93, 110), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(110, 73), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(156, 110), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(110, 136), DrawersFrame::c_background);
	// The box is 50 x 30 at (100, 100), yet the changed area runs from x 94 to 155 and y 74 to
	// 135, 62 by 62, taking in the borders and the title strip.
	EXPECT_EQ(f.frame.CountChanged(), size_t(62 * 62));

	// A box far larger than the frame and one hanging over its corner must stay inside it.
	f.drawer->DrawMenuBackground(-1000, -1000, 5000, 5000);
	f.drawer->DrawMenuBackground(630, 470, 100, 100);
	f.frame.ExpectGuardsIntact();
}

TEST(MenuDrawerSoft, PicturesCutAtTheFrame)
{
	// The 100 x 24 pause picture is larger than the 50 x 20 frame, so it covers every pixel and is
	// cut at two edges; the ground tile shows at scale 1, and the points sit on both sides of its
	// seams.
	MenuFixture f(50, 20, {
		{"M_PAUSE.CEL", TestSupport::MakeFilledCel(100, 24, 7)},
		{"GROUND.CEL", MakeCelOf(16, 8, [](int x, int y) { return x + 16 * y; })},
	});
	f.drawer->DrawPaused();
	EXPECT_EQ(f.frame.CountChanged(), 50u * 20u);
	f.frame.ExpectGuardsIntact();

	f.frame.Clear();
	f.drawer->DrawGameBackground();
	for (uint32_t y : {0u, 7u, 8u, 19u})
		for (uint32_t x : {0u, 15u, 16u, 49u})
			EXPECT_EQ(f.frame.At(x, y), DrawersFrame::ColorOf(uint8_t(x % 16 + 16 * (y % 8)))) << x << "," << y;
	f.frame.ExpectGuardsIntact();
}

TEST(MenuDrawerSoft, BriefBarAlongTheBottomWithRowTails)
{
	// 641 x 480: menu scale 2, the bar picture 320 wide covers 640 columns, the last one takes the tail colour.
	MenuFixture f(641, 480, {
		{"BRIFBAR.CEL", MakeCelOf(30, 5, [](int x, int y) { return 100 + x + y; })},
		{"GROUND.CEL", MakeCelOf(8, 8, [](int x, int y) { return 10 + x + y; })},
	});
	// The bar is 5 texel rows at scale 2, rows 470 to 479, with ground to its left.
	f.drawer->DrawBriefBar();
	EXPECT_EQ(f.frame.At(0, 469), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(0, 470), DrawersFrame::ColorOf(10)); // ground left of the bar
	EXPECT_EQ(f.frame.At(145 * 2, 470), DrawersFrame::ColorOf(100)); // bar at (320 - 30) / 2
	EXPECT_EQ(f.frame.At(640, 479), f.frame.At(639, 479));
	EXPECT_EQ(f.frame.CountChanged(), 641u * 10u);
	f.frame.ExpectGuardsIntact();
}

TEST(MenuDrawerSoft, ConsoleBackgroundSlidesFromTheTop)
{
	const std::vector<TestFixtures::ArchiveFile> files{{"CONSOLE.CEL", MakeCelOf(110, 30, [](int x, int y) { return 1 + (x + y) % 200; })}};
	{
		// 1283 x 800: console scale 2, background 641 wide, so column 1282 is the row's tail.
		MenuFixture f(1283, 800, files);
		ASSERT_EQ(f.drawer->GetConsoleScale(), 2u);
		struct Case
		{
			float position;
			uint32_t rows;
		};
		// Position 1 shows 400 of the 800 rows and 0.5 shows 200; 7 is held to 1, and 0, negatives
		// and NaN draw nothing.
		for (const Case c : {Case{1.0f, 400}, Case{0.5f, 200}, Case{7.0f, 400}, Case{0.0f, 0}, Case{-1.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}})
		{
			f.frame.Clear();
			f.drawer->DrawConsoleBackground(c.position);
			EXPECT_EQ(f.frame.CountChanged(), size_t(1283) * c.rows) << c.position;
			if (c.rows > 0)
			{
				EXPECT_EQ(f.frame.At(1282, c.rows - 1), f.frame.At(1281, c.rows - 1));
			}
		}
		f.frame.ExpectGuardsIntact();
	}
	for (const auto& [width, height] : {std::pair{20u, 10u}, std::pair{3u, 300u}, std::pair{1u, 1u}})
	{
		MenuFixture f(width, height, files);
		f.drawer->DrawConsoleBackground(1.0f);
		f.frame.ExpectGuardsIntact();
	}
}

TEST(MenuDrawerSoft, SampleDataEveryOperationAtManySizes)
{
	const auto resources = TestSupport::LoadSampleResources();
	const IMenuDrawer::PictureColor rows[8]{};
	for (const auto& [width, height] : {std::pair{640u, 480u}, std::pair{1920u, 1080u}, std::pair{320u, 200u}, std::pair{33u, 17u}})
	{
		TestFixtures::LogCapture log;
		DrawersFrame frame(width, height);
		MenuDrawerSoft drawer(frame.Context(), resources);
		// Warnings are checked only from width 320 up; the 33 x 17 frame may log some.
		if (width >= 320)
		{
			EXPECT_EQ(log.Warnings(), 0u) << width;
		}
		const ViewportSize viewport = drawer.GetViewportSize();
		EXPECT_EQ(viewport.width, width);
		EXPECT_EQ(viewport.height, height);

		drawer.DrawGameBackground();
		EXPECT_EQ(frame.CountChanged(), size_t(width) * height);
		for (uint32_t picture = 0; picture < 3; ++picture)
		{
			const PictureSize size = drawer.GetPictureSize(IMenuDrawer::MenuPicture(picture));
			EXPECT_GT(size.height, 0u);
			// Each of the first three pictures is centred at y 40 over a background box of its
			// size times the menu scale.
			const int x = int(width) / 2 - int(size.width * drawer.GetMenuScale()) / 2;
			drawer.DrawMenuBackground(x, 40, size.width * drawer.GetMenuScale(), size.height * drawer.GetMenuScale());
			drawer.DrawMenuPicture(x, 40, IMenuDrawer::MenuPicture(picture), rows);
		}
		drawer.DrawConsoleBackground(0.75f);
		drawer.DrawLoading(0.3f);
		drawer.DrawPaused();
		drawer.DrawBriefBar();
		drawer.DrawPlayerTorso(int(width) - 10, int(height) - 10, 4);
		frame.ExpectGuardsIntact();
	}
}

} // namespace Varkhold
