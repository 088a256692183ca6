/*
 * Runs two frames of the host loop with a window open, then queues an SDL window-close event and
 * checks that the next two calls to Loop return false.
 */
#include "host/host.h"
#include "sample_data/sample_data.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace Varkhold
{

namespace
{

TEST(HostLoop, WindowCloseEndsTheLoopAfterADrawnFrame)
{
	if (std::getenv("DISPLAY") == nullptr)
		GTEST_SKIP() << "the host opens a window: no X display";
	ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
	Host host(0, nullptr);
	EXPECT_TRUE(host.Loop());
	EXPECT_TRUE(host.Loop());

	SDL_Event close{};
	close.type = SDL_WINDOWEVENT;
	close.window.event = SDL_WINDOWEVENT_CLOSE;
	// SDL_PushEvent returns 1 only when the event was queued, so a filtered or failed push stops
	// the test here instead of leaving Loop running.
	ASSERT_EQ(SDL_PushEvent(&close), 1);
	host.GetSettings().SetBool("cl_draw_fps", true);
	EXPECT_FALSE(host.Loop());
	EXPECT_FALSE(host.Loop()) << "a quit is never taken back";
	// Settings the frames read are kept for the settings file.
	EXPECT_TRUE(host.GetSettings().IsValue("r_clear"));
	EXPECT_TRUE(host.GetSettings().IsValue("r_brightness"));
}

} // namespace

} // namespace Varkhold
