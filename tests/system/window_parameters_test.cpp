#include "system/window_parameters.h"

#include <gtest/gtest.h>

#include <climits>

namespace Varkhold
{
namespace
{

TEST(PixelSize, IsLoweredUntilTheViewportIsBigEnough)
{
	struct Case
	{
		int width, height, requested;
		uint32_t expected;
	};
	const Case cases[] = {
		{640, 480, 4, 2}, // 160 and 213 wide are too narrow; 320 x 240 passes
		{641, 480, 2, 2},
		{640, 481, 3, 2},
		{1280, 400, 5, 2}, // the height limits it
		{320, 200, 5, 1},
		{640, 480, 1, 1},
		{640, 480, 0, 1},
		{640, 480, -7, 1},
		{4096, 4096, INT_MAX, 12}, // a huge value from the file is not counted down step by step
	};
	for (const Case& c : cases)
		EXPECT_EQ(ReducePixelSize(c.width, c.height, c.requested), c.expected)
			<< c.width << "x" << c.height << " scale " << c.requested;
}

TEST(WindowSize, IsClampedToItsRange)
{
	EXPECT_EQ(ClampWindowWidth(100), 320);
	EXPECT_EQ(ClampWindowWidth(5000), 4096);
	EXPECT_EQ(ClampWindowHeight(5000), 4096);
	EXPECT_EQ(ClampWindowHeight(-1), 200);
	EXPECT_EQ(ClampMsaaLevel(9), 4);
	EXPECT_EQ(ClampMsaaLevel(-3), 0);
}

TEST(VideoModes, ModesOfOneSizeShareAnEntry)
{
	std::vector<VideoMode> modes;
	AddVideoMode(modes, 800, 600, 60);
	AddVideoMode(modes, 800, 600, 75);
	AddVideoMode(modes, 800, 600, 60); // the same size at another depth
	AddVideoMode(modes, 640, 480, 60);
	AddVideoMode(modes, 800, 600, 50); // not next to its size: a new entry

	ASSERT_EQ(modes.size(), 3u);
	EXPECT_EQ(modes[0].supported_frequencies, (std::vector<int>{60, 75, 60}));
	EXPECT_EQ(modes[1].width, 640);
	EXPECT_EQ(modes[2].supported_frequencies, std::vector<int>{50});
}

class FullscreenChoiceTest : public testing::Test
{
protected:
	const VideoModes modes_ = {
		{{1024, 768, {60, 75}}, {800, 600, {}}},
		{{1920, 1080, {144, 60}}},
	};
};

TEST_F(FullscreenChoiceTest, KeepsAnOfferedRate)
{
	const auto choice = ChooseFullscreenMode(modes_, 1024, 768, 75, 0);
	ASSERT_TRUE(choice);
	EXPECT_EQ(choice->display, 0);
	EXPECT_EQ(choice->frequency, 75);
}

TEST_F(FullscreenChoiceTest, RateNotOfferedTakesTheFirstOrSixty)
{
	EXPECT_EQ(ChooseFullscreenMode(modes_, 1920, 1080, 50, 1)->frequency, 144);
	EXPECT_EQ(ChooseFullscreenMode(modes_, 800, 600, 50, 0)->frequency, 60);
}

TEST_F(FullscreenChoiceTest, DisplayOutOfRangeMeansTheFirst)
{
	for (int display : {2, 7, -1})
	{
		const auto choice = ChooseFullscreenMode(modes_, 1024, 768, 60, display);
		ASSERT_TRUE(choice) << display;
		EXPECT_EQ(choice->display, 0);
	}
	// The first display does not offer the second one's size.
	EXPECT_FALSE(ChooseFullscreenMode(modes_, 1920, 1080, 60, 7));
}

TEST_F(FullscreenChoiceTest, SizeNotOfferedOrNoDisplaysGivesNothing)
{
	EXPECT_FALSE(ChooseFullscreenMode(modes_, 1025, 768, 60, 0));
	EXPECT_FALSE(ChooseFullscreenMode({}, 1024, 768, 60, 0));
	EXPECT_FALSE(ChooseFullscreenMode({{}}, 1024, 768, 60, 0));
}

} // namespace
} // namespace Varkhold
