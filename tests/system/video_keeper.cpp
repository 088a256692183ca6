#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Keeps SDL's video subsystem, and with it the X connection and the OpenGL driver,
// loaded for the whole test run while windows come and go. Unloading the driver
// would leave its allocations to the leak checker without names to tell them by.
class VideoKeeper : public testing::Environment
{
	void SetUp() override
	{
		if (std::getenv("DISPLAY") != nullptr)
			SDL_InitSubSystem(SDL_INIT_VIDEO);
	}
};

const testing::Environment* const g_video_keeper = testing::AddGlobalTestEnvironment(new VideoKeeper);

} // namespace
