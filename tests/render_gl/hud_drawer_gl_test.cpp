/*
 * Draws the OpenGL HUD from synthetic status bar, digit and weapon icon pictures whose palette
 * indices encode which part a pixel belongs to. The fixture builds a factory, shared drawers and a
 * HUD drawer from those pictures and then clears to black. Each test sets a player state, draws,
 * and compares read-back pixels with Color(index). TearDown releases the HUD and shared drawers
 * before the base class checks for shader and GL errors.
 */
#include "drawers_gl_test_fixture.h"

#include "client/shared_drawers.h"
#include "render_gl/drawers_factory_gl.h"

namespace Varkhold
{
namespace
{

constexpr int c_bar_width = 400;
constexpr int c_digit_width = 4;
constexpr int c_digit_rows = 5;
constexpr int c_icon_width = 8;
constexpr int c_icon_height = 10;

// Bar rows 12 to 43 index 30 (row 12: 32), rows 44 to 75 index 31.
FileContent MakeStatusBar()
{
	// Rows 0 to 11 keep index 29; the loop overwrites the rest.
	FileContent pixels(size_t(c_bar_width) * 76, 29);
	for (int row = 12; row < 76; ++row)
		std::fill_n(pixels.begin() + row * c_bar_width, c_bar_width, uint8_t(row == 12 ? 32 : row < 44 ? 30 : 31));
	return TestFixtures::MakeCel(c_bar_width, 76, pixels);
}

// Digit d: index 50 + d in the normal row, 70 + d in the warning row.
FileContent MakeDigits()
{
	// Ten digits 4 pixels wide sit side by side, with a normal band and a warning band of five
	// rows each, separated by one row of index 0.
	const int width = 10 * c_digit_width, height = 2 * c_digit_rows + 1;
	FileContent pixels(size_t(width) * height, 0);
	for (int row = 0; row < height; ++row)
		for (int column = 0; column < width; ++column)
			if (row != c_digit_rows)
				pixels[size_t(row) * width + column] = uint8_t((row < c_digit_rows ? 50 : 70) + column / c_digit_width);
	return TestFixtures::MakeCel(uint16_t(width), uint16_t(height), pixels);
}

// Icon n: index 100 + n.
FileContent MakeIcons()
{
	const int width = 8 * c_icon_width;
	FileContent pixels(size_t(width) * c_icon_height, 0);
	for (int row = 0; row < c_icon_height; ++row)
		for (int column = 0; column < width; ++column)
			pixels[size_t(row) * width + column] = uint8_t(100 + column / c_icon_width);
	return TestFixtures::MakeCel(uint16_t(width), c_icon_height, pixels);
}

class HudDrawerGLTest : public TestSupport::DrawersGLTest
{
protected:
	void SetUp() override
	{
		DrawersGLTest::SetUp();
		if (IsSkipped())
			return;
		// The three pictures the HUD looks up by name; the bare test below supplies only a small
		// status bar.
		factory_ = std::make_shared<DrawersFactoryGL>(settings_,
			MakeResources({{"STATUS2.CEL", MakeStatusBar()}, {"BFONT2.CEL", MakeDigits()}, {"WICONS.CEL", MakeIcons()}}), context_);
		shared_ = std::make_shared<SharedDrawers>(*factory_);
		hud_ = factory_->CreateHudDrawer(shared_);
		ClearBlack();
	}
	void TearDown() override
	{
		hud_.reset();
		shared_.reset();
		DrawersGLTest::TearDown();
	}

	void SetState(uint8_t health, uint8_t armor, uint32_t weapon, uint8_t ammo)
	{
		PlayerState state;
		state.health = health;
		state.armor = armor;
		// A weapon number past the ammo array leaves all ammunition at its default but is still
		// passed on, as the foreign-weapon test needs.
		if (weapon < PlayerState::c_weapon_count)
			state.ammo[weapon] = ammo;
		hud_->SetPlayerState(state, weapon);
	}

	// Bar's left edge on the 640-wide viewport at scale 1, and a row inside the digits.
	static constexpr int c_bar_x = 320 - c_bar_width / 2;
	// 480 - 1 - 15 = 464 from the top, 15 rows above the screen's last row; c_bar_x is 320 - 200 =
	// 120.
	static constexpr int c_digits_row = 480 - 1 - 15;

	std::shared_ptr<DrawersFactoryGL> factory_;
	std::shared_ptr<SharedDrawers> shared_;
	IHudDrawerPtr hud_;
};

TEST_F(HudDrawerGLTest, StatusBarWithNumbersAndIcon)
{
	ASSERT_EQ(Width(), 640);
	SetState(24, 10, 2, 9);
	hud_->DrawHud(false, "");
	// In the normal view the bar's rows 12 to 43 fill screen rows 448 to 479; the minimap test
	// sees index 31 there instead.
	EXPECT_EQ(ReadPixel(c_bar_x, 480 - 32), Color(32)) << "the bar's first row on top";
	EXPECT_EQ(ReadPixel(c_bar_x + 1, 470), Color(30));
	// Column c_bar_x + 400 is just right of the bar and stays black.
	EXPECT_EQ(ReadPixel(c_bar_x + c_bar_width, 470), 0u);

	// Health 24 in the warning row, ending one pixel left of b + 104.
	EXPECT_EQ(ReadPixel(c_bar_x + 104 - 8, c_digits_row), Color(72));
	EXPECT_EQ(ReadPixel(c_bar_x + 104 - 4, c_digits_row), Color(74));
	EXPECT_EQ(ReadPixel(c_bar_x + 104 - 1, c_digits_row), Color(30)) << "a digit is q - 1 wide";
	// Ammunition 9 uses warning digits (79) and armour 10 uses normal ones (51, 50), right-aligned
	// to b + 205 and b + 315.
	EXPECT_EQ(ReadPixel(c_bar_x + 205 - 4, c_digits_row), Color(79)) << "ammunition 9 warns";
	EXPECT_EQ(ReadPixel(c_bar_x + 315 - 8, c_digits_row), Color(51)) << "armour 10 does not";
	EXPECT_EQ(ReadPixel(c_bar_x + 315 - 4, c_digits_row), Color(50));
	// Icons are 8 wide, so this pixel inside the icon slot shows icon 2, index 102.
	EXPECT_EQ(ReadPixel(c_bar_x + 108, 480 - 8), Color(102)) << "icon of weapon 2";
}

TEST_F(HudDrawerGLTest, MinimapBarLeavesOutIconAmmunitionAndArmour)
{
	// Health 25 uses normal digits (52, 55) while 24 used warning ones; the bar's lower band (31)
	// shows where ammunition, armour and the icon would be.
	SetState(25, 50, 2, 50);
	hud_->DrawHud(true, "map");
	EXPECT_EQ(ReadPixel(c_bar_x + 1, 470), Color(31));
	EXPECT_EQ(ReadPixel(c_bar_x + 104 - 8, c_digits_row), Color(52));
	EXPECT_EQ(ReadPixel(c_bar_x + 104 - 4, c_digits_row), Color(55));
	EXPECT_EQ(ReadPixel(c_bar_x + 205 - 4, c_digits_row), Color(31));
	EXPECT_EQ(ReadPixel(c_bar_x + 315 - 4, c_digits_row), Color(31));
	EXPECT_EQ(ReadPixel(c_bar_x + 108, 480 - 8), Color(31));
}

TEST_F(HudDrawerGLTest, WeaponZeroHasNoAmmunitionAndAForeignWeaponNoIcon)
{
	// Weapon 0 shows no ammunition number but does show icon 100; weapon 200 is past
	// c_weapon_count and shows no icon.
	SetState(100, 0, 0, 0);
	hud_->DrawHud(false, "");
	EXPECT_EQ(ReadPixel(c_bar_x + 205 - 4, c_digits_row), Color(30));
	EXPECT_EQ(ReadPixel(c_bar_x + 108, 480 - 8), Color(100));
	ClearBlack();
	SetState(100, 0, 200, 0);
	hud_->DrawHud(false, "");
	EXPECT_EQ(ReadPixel(c_bar_x + 108, 480 - 8), Color(30));
}

TEST_F(HudDrawerGLTest, CrosshairAboveTheCentre)
{
	hud_->DrawCrosshair();
	// Right arm, 4 texels from the crosshair's centre texel (320 - 8 + 8, 240 + 4 from the top).
	EXPECT_EQ(ReadPixel(320 + 4, 479 - (228 + 8)), Color(159));
	EXPECT_EQ(ReadPixel(320 + 7, 479 - (228 + 8)), Color(156));
	// Exactly 16 lit pixels, so nothing but the crosshair is drawn.
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), 16u);
}

using HudDrawerGLBareTest = TestSupport::DrawersGLTest;

TEST_F(HudDrawerGLBareTest, WithoutPicturesDrawsNothing)
{
	// An 8x8 status bar of index 1 with no digit or icon pictures; the HUD must draw nothing at
	// all, not even that bar.
	DrawersFactoryGL factory(settings_, MakeResources({{"STATUS2.CEL", TestSupport::MakeFilledCel(8, 8, 1)}}), context_);
	auto shared = std::make_shared<SharedDrawers>(factory);
	IHudDrawerPtr hud = factory.CreateHudDrawer(shared);
	ClearBlack();
	hud->DrawHud(false, "");
	EXPECT_EQ(CountLit(0, 0, Width(), Height()), 0u);
}

} // namespace
} // namespace Varkhold
