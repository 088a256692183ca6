/*
 * Checks how SharedDrawers uses a factory: which drawers it asks for and in what order, and that
 * Reload after Unload builds new ones. CountingFactory records each creation in order and stamps
 * menu drawers with its current width, so the viewport tells which load made a drawer.
 */
#include "client/shared_drawers.h"
#include "recording_drawers.h"

#include <gtest/gtest.h>

namespace Varkhold
{

namespace
{

using namespace ClientTests;

// Counts the drawers alive and names them by the viewport it gives them.
class CountingFactory final : public IDrawersFactory
{
public:
	// The name is appended before the drawer is made, so order keeps the full history across
	// reloads.
	ITextDrawerPtr CreateTextDrawer() override
	{
		order.push_back("text");
		return std::make_unique<RecordingTextDrawer>(log);
	}
	IMenuDrawerPtr CreateMenuDrawer() override
	{
		order.push_back("menu");
		// width is read when the drawer is made. Changing it to 1024 between loads marks the
		// second menu drawer.
		return std::make_unique<RecordingMenuDrawer>(log, ViewportSize{width, 480});
	}
	IHudDrawerPtr CreateHudDrawer(const std::shared_ptr<SharedDrawers>&) override { return nullptr; }
	IMapDrawerPtr CreateMapDrawer() override { return nullptr; }
	IMinimapDrawerPtr CreateMinimapDrawer() override { return nullptr; }

	std::shared_ptr<DrawLog> log = std::make_shared<DrawLog>();
	std::vector<std::string> order;
	uint32_t width = 640;
};

TEST(SharedDrawers, MenuFirstThenTextAndReplacedOnReload)
{
	CountingFactory factory;
	SharedDrawers drawers(factory);
	// Construction alone creates the menu drawer first and then the text drawer.
	EXPECT_EQ(factory.order, (std::vector<std::string>{"menu", "text"}));
	EXPECT_EQ(drawers.GetMenu().GetViewportSize().width, 640u);

	drawers.Unload();
	factory.width = 1024;
	drawers.Reload(factory);
	EXPECT_EQ(factory.order, (std::vector<std::string>{"menu", "text", "menu", "text"}));
	// 1024 shows the menu drawer was replaced, not kept from the first load.
	EXPECT_EQ(drawers.GetMenu().GetViewportSize().width, 1024u);
	EXPECT_EQ(drawers.GetText().GetLineHeight(), 9u);
}

} // namespace

} // namespace Varkhold
