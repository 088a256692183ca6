#include "drawers_test_frame.h"

#include "client/shared_drawers.h"
#include "common/settings.h"
#include "render_soft/drawers_factory_soft.h"
#include "render_soft/hud_drawer_soft.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using TestSupport::DrawersFrame;

namespace
{

template <typename Function>
FileContent MakeCelOf(uint16_t width, uint16_t height, Function&& index_of)
{
	FileContent pixels;
	for (uint16_t y = 0; y < height; ++y)
		for (uint16_t x = 0; x < width; ++x)
			pixels.push_back(uint8_t(index_of(x, y)));
	return TestFixtures::MakeCel(width, height, pixels);
}

// Digits 2 wide and 2 high: digit d is index 10 + d in the first row and 30 + d
// in the second (warning) row; index 0, their background, is transparent.
std::vector<TestFixtures::ArchiveFile> HudFiles()
{
	return {
		{"BFONT2.CEL", MakeCelOf(20, 5, [](int x, int y) { return x % 2 != 0 || y == 2 ? 0 : y < 2 ? 10 + x / 2 : 30 + x / 2; })},
		{"STATUS2.CEL", TestSupport::MakeFilledCel(320, 76, 255)},
		// Eight 8 x 6 icons: border index 99, inside 50 + icon number.
		{"WICONS.CEL", MakeCelOf(64, 6, [](int x, int y) { return x % 8 == 0 || x % 8 == 7 || y == 0 || y == 5 ? 99 : 50 + x / 8; })},
	};
}

struct HudFixture
{
	DrawersFrame frame;
	Settings settings{"hud_test.cfg"};
	std::shared_ptr<DrawersFactorySoft> factory;
	std::shared_ptr<SharedDrawers> shared_drawers;
	IHudDrawerPtr hud;

	HudFixture(uint32_t width, uint32_t height, std::shared_ptr<const GameResources> resources = TestSupport::MakeResourcesWithFiles(HudFiles()))
		: frame(width, height)
	{
		factory = std::make_shared<DrawersFactorySoft>(settings, std::move(resources), frame.Context());
		shared_drawers = std::make_shared<SharedDrawers>(*factory);
		hud = factory->CreateHudDrawer(shared_drawers);
	}

	void SetState(uint8_t health, uint8_t armor, uint32_t weapon, uint8_t ammo)
	{
		PlayerState state{};
		state.health = health;
		state.armor = armor;
		if (weapon < PlayerState::c_weapon_count)
			state.ammo[weapon] = ammo;
		hud->SetPlayerState(state, weapon);
	}
};

} // namespace

TEST(HudDrawerSoft, NumbersSwitchToWarningDigitsBelowTheirThresholds)
{
	// 640 x 480: HUD scale 1, status bar from x 160; digits sit at y 480 - (2 + 15).
	HudFixture f(640, 480);
	struct Case
	{
		uint8_t health, armor, ammo;
		uint8_t health_tens, health_units; // indices of the two health digits
		uint8_t ammo_last, armor_last; // index of the last digit
	};
	const Case cases[]{
		{24, 9, 9, 32, 34, 39, 39},
		{25, 10, 10, 12, 15, 10, 10},
	};
	for (const Case& c : cases)
	{
		f.frame.Clear();
		f.SetState(c.health, c.armor, 2, c.ammo);
		f.hud->DrawHud(false, "");
		EXPECT_EQ(f.frame.At(260, 463), DrawersFrame::ColorOf(c.health_tens)) << int(c.health);
		EXPECT_EQ(f.frame.At(262, 464), DrawersFrame::ColorOf(c.health_units)) << int(c.health);
		EXPECT_EQ(f.frame.At(261, 463), DrawersFrame::c_background); // digits are dw - 1 wide
		EXPECT_EQ(f.frame.At(363, 463), DrawersFrame::ColorOf(c.ammo_last)) << int(c.ammo);
		EXPECT_EQ(f.frame.At(473, 463), DrawersFrame::ColorOf(c.armor_last)) << int(c.armor);
	}
	f.frame.ExpectGuardsIntact();
}

TEST(HudDrawerSoft, WeaponIconWithoutBorderAndAmmunitionOnlyForRealWeapons)
{
	HudFixture f(640, 480);
	// Icon 3's inside (6 x 4) at (160 + 106, 480 - 9); health and armour two digits of two lines each.
	f.SetState(55, 55, 3, 77);
	f.hud->DrawHud(false, "");
	EXPECT_EQ(f.frame.At(266, 471), DrawersFrame::ColorOf(53));
	EXPECT_EQ(f.frame.At(271, 474), DrawersFrame::ColorOf(53));
	EXPECT_EQ(f.frame.At(265, 471), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(272, 474), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.CountChanged(), 24u + 3 * 4u);

	// Weapon 0 shows no ammunition number; a weapon number past the icons shows neither.
	for (const uint32_t weapon : {0u, 8u, 200u})
	{
		f.frame.Clear();
		f.SetState(55, 55, weapon, 77);
		f.hud->DrawHud(false, "");
		EXPECT_EQ(f.frame.CountChanged(), (weapon == 0 ? 24u : 0u) + 2 * 4u) << weapon;
	}

	// With the minimap only the health number (and the keys block in text) is drawn.
	f.frame.Clear();
	f.SetState(55, 55, 3, 77);
	f.hud->DrawHud(true, "MAP01");
	EXPECT_EQ(f.frame.CountChanged(), 4u);
	f.frame.ExpectGuardsIntact();
}

TEST(HudDrawerSoft, NumberEndsTwoPixelsBeforeItsRightEdgeAtScaleTwo)
{
	// 1280 x 720: HUD scale 2, bar from x 320, health's right edge 320 + 208.
	HudFixture f(1280, 720);
	f.SetState(100, 0, 0, 0);
	f.hud->DrawHud(true, "");
	const uint32_t y = 720 - 17 * 2;
	EXPECT_EQ(f.frame.At(528 - 12, y), DrawersFrame::ColorOf(11)); // "1" starts 6 * dw left of x
	EXPECT_EQ(f.frame.At(528 - 13, y), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.At(525, y + 3), DrawersFrame::ColorOf(10));
	EXPECT_EQ(f.frame.At(526, y), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.CountChanged(), 3u * 8u); // each digit one column and two lines, doubled
}

TEST(HudDrawerSoft, CrosshairAveragesWithTheFrame)
{
	HudFixture f(640, 480);
	for (uint8_t index = 156; index <= 159; ++index)
		f.frame.SetColor(index, 0x00000000);
	f.hud->DrawCrosshair();
	// Centre (8, 8) of the 17 x 17 picture at ((640 - 17) / 2, (480 - 17) / 2 + 4).
	EXPECT_EQ(f.frame.At(311 + 8 + 4, 235 + 8), 0x007F7F7Fu);
	EXPECT_EQ(f.frame.At(311 + 8, 235 + 8 - 7), 0x007F7F7Fu);
	EXPECT_EQ(f.frame.At(311 + 8, 235 + 8), DrawersFrame::c_background);
	EXPECT_EQ(f.frame.CountChanged(), 16u);
}

TEST(HudDrawerSoft, SampleDataHudInsideSmallAndLargeFrames)
{
	const auto resources = TestSupport::LoadSampleResources();
	MapData::Message message;
	message.delay = 3.0f;
	message.texts = {{-1, 20, "CENTRED"}, {10, 40, "LEFT"}};
	for (const auto& [width, height] : {std::pair{640u, 480u}, std::pair{1920u, 1080u}, std::pair{200u, 150u}, std::pair{7u, 5u}})
	{
		HudFixture f(width, height, resources);
		f.SetState(100, 50, 2, 40);
		f.hud->SetMessage(message, Time::FromSeconds(1));
		f.hud->DrawHud(false, "");
		f.hud->DrawHud(true, "A LEVEL NAME");
		f.hud->DrawCrosshair();
		f.hud->DrawSmallHud();
		f.hud->DrawCurrentMessage(Time::FromSeconds(2));
		if (width >= 320)
		{
			EXPECT_GT(f.frame.CountChanged(), 0u);
		}
		f.frame.ExpectGuardsIntact();
	}
}

TEST(HudDrawerSoft, DamagedPicturesDrawNothing)
{
	HudFixture f(640, 480, TestSupport::MakeResourcesWithFiles({
		{"BFONT2.CEL", TestSupport::MakeFilledCel(9, 2, 10)},
		{"STATUS2.CEL", TestSupport::MakeFilledCel(320, 75, 10)},
		{"WICONS.CEL", FileContent(100, 1)},
	}));
	f.SetState(100, 50, 2, 40);
	f.hud->DrawHud(false, "");
	EXPECT_EQ(f.frame.CountChanged(), 0u);
}

} // namespace Varkhold
