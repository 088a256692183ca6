/*
 * Drives the HUD base class through a recording factory, so each draw call's text, position,
 * scale, alignment and colour land in a DrawLog that the tests inspect instead of pixels. A
 * fixture builds the factory for a viewport, the shared drawers and the HUD drawer, and keeps a
 * reference to the concrete recording HUD the factory made. Each test sets player state or a
 * message, calls one draw method and compares the logged prints, whose coordinates scale with the
 * HUD scale chosen from the viewport.
 */
#include "client/hud_drawer_base.h"
#include "recording_drawers.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

struct HudFixture
{
	explicit HudFixture(ViewportSize viewport = {640, 480})
		: factory(viewport)
		, shared_drawers(std::make_shared<SharedDrawers>(factory))
		, hud_owner(factory.CreateHudDrawer(shared_drawers))
		, hud(*factory.hud)
	{}

	RecordingDrawersFactory factory;
	std::shared_ptr<SharedDrawers> shared_drawers;
	IHudDrawerPtr hud_owner;
	// Declared after hud_owner on purpose: members initialize in declaration order, and
	// factory.hud is set by CreateHudDrawer.
	RecordingHudDrawer& hud;
};

TEST(HudDrawerBase, ScaleFromTheViewport)
{
	// A viewport below 640x480 still gets scale 1, 1280x960 gets 3 and 1920x640 gets 2, so the
	// scale is not simply the width ratio.
	for (const auto& [width, height, scale] : {std::tuple{640u, 480u, 1u}, std::tuple{1280u, 960u, 3u}, std::tuple{300u, 200u, 1u}, std::tuple{1920u, 640u, 2u}})
	{
		HudFixture fixture({width, height});
		EXPECT_EQ(fixture.hud.GetScale(), scale) << width << "x" << height;
	}
}

TEST(HudDrawerBase, SmallHudLine)
{
	PlayerState state;
	state.health = 100;
	state.armor = 0;
	state.ammo[2] = 50;
	// The line holds health, the current weapon's ammo and armor, each right-aligned in three
	// places. Weapon 0 shows a blank ammo field and weapon 2 shows its 50 rounds.
	for (const auto& [weapon, line] : {std::pair{0u, "100/ /  0"}, std::pair{2u, "100/ 50/  0"}})
	{
		HudFixture fixture({1280, 960});
		fixture.hud.SetPlayerState(state, weapon);
		fixture.hud.DrawSmallHud();
		const DrawLog& log = *fixture.factory.log;
		ASSERT_EQ(log.prints.size(), 1u);
		EXPECT_EQ(log.prints[0].text, line);
		// At scale 3 the line sits 7*3 from the left edge and 9*3 + 5*3 above the bottom.
		EXPECT_EQ(log.prints[0].x, 7 * 3);
		EXPECT_EQ(log.prints[0].y, 960 - 3 * 9 - 5 * 3);
		EXPECT_EQ(log.prints[0].scale, 3u);
		EXPECT_EQ(log.prints[0].color, ITextDrawer::FontColor::Color4);
	}
}

TEST(HudDrawerBase, MessageLinesAndDuration)
{
	HudFixture fixture({1280, 960});
	MapData::Message message;
	message.delay = 3.0f;
	message.texts = {{-1, 40, "Centred"}, {10, 50, "Left"}};
	const Time start = Time::FromSeconds(50);
	fixture.hud.SetMessage(message, start);

	const DrawLog& log = *fixture.factory.log;
	// At exactly the 3-second delay the message is still drawn. Centred text (x of -1) goes to
	// half the width, 640, and other coordinates are multiplied by the scale: 40*3 = 120, 10*3 =
	// 30, 50*3 = 150.
	fixture.hud.DrawCurrentMessage(start + Time::FromSeconds(3));
	ASSERT_EQ(log.prints.size(), 2u);
	EXPECT_EQ(log.prints[0].x, 640);
	EXPECT_EQ(log.prints[0].y, 120);
	EXPECT_EQ(log.prints[0].alignment, ITextDrawer::Alignment::Center);
	EXPECT_EQ(log.prints[1].x, 30);
	EXPECT_EQ(log.prints[1].y, 150);
	EXPECT_EQ(log.prints[1].alignment, ITextDrawer::Alignment::Left);
	EXPECT_EQ(log.prints[1].color, ITextDrawer::FontColor::Color3);

	fixture.factory.log->Clear();
	// Just past the delay nothing is drawn.
	fixture.hud.DrawCurrentMessage(start + Time::FromSeconds(3.01));
	EXPECT_TRUE(log.prints.empty());

	fixture.hud.SetMessage(message, start);
	// ResetMessage drops the message even while its delay has not run out.
	fixture.hud.ResetMessage();
	fixture.hud.DrawCurrentMessage(start + Time::FromSeconds(1));
	EXPECT_TRUE(log.prints.empty());
}

TEST(HudDrawerBase, KeysAndLevelBlock)
{
	HudFixture fixture({640, 480});
	PlayerState state;
	// Mask 5 has two bits set, so two key glyphs are printed in one column, 28 and 14 pixels above
	// the bottom, before the time label and the level name.
	state.keys_mask = 5;
	fixture.hud.SetPlayerState(state, 0);
	fixture.hud.DrawHud(false, "Level name");

	const DrawLog& log = *fixture.factory.log;
	ASSERT_EQ(log.prints.size(), 4u);
	EXPECT_EQ(log.prints[0].text, "\x04");
	EXPECT_EQ(log.prints[0].x, 113);
	EXPECT_EQ(log.prints[0].y, 480 - 28);
	EXPECT_EQ(log.prints[1].text, "\x06");
	EXPECT_EQ(log.prints[1].x, 113);
	EXPECT_EQ(log.prints[1].y, 480 - 14);
	EXPECT_EQ(log.prints[2].text, "Time: ");
	EXPECT_EQ(log.prints[2].y, 480 - 27);
	EXPECT_EQ(log.prints[3].text, "Level name");
	EXPECT_EQ(log.prints[3].x, 150);
	EXPECT_EQ(log.prints[3].y, 480 - (24 - 9));
}

TEST(HudDrawerBase, CrosshairPicture)
{
	CelPicture picture;
	// A 17x17 palette picture: the centre, the pixels up to 3 away along the axes and the diagonal
	// neighbour (7,7) stay 0. Four arms of four pixels each, 4 to 7 pixels from the centre, are
	// coloured, which gives 16 non-zero pixels.
	HudDrawerBase::CreateCrosshairImage(picture);
	ASSERT_EQ(picture.size.width, 17u);
	ASSERT_EQ(picture.size.height, 17u);
	ASSERT_EQ(picture.pixels.size(), 17u * 17u);
	const auto at = [&](int x, int y) { return picture.pixels[size_t(y * 17 + x)]; };
	EXPECT_EQ(at(8, 8), 0);
	EXPECT_EQ(at(11, 8), 0);
	EXPECT_EQ(at(12, 8), 159);
	EXPECT_EQ(at(15, 8), 156);
	EXPECT_EQ(at(4, 8), 159);
	EXPECT_EQ(at(8, 1), 156);
	EXPECT_EQ(at(8, 14), 157);
	EXPECT_EQ(at(7, 7), 0);
	size_t non_zero = 0;
	for (const uint8_t pixel : picture.pixels)
		non_zero += pixel != 0;
	EXPECT_EQ(non_zero, 16u);
}

} // namespace

} // namespace Varkhold
