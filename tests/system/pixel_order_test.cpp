#include "system/pixel_order.h"

#include <gtest/gtest.h>

namespace Varkhold
{
namespace
{

TEST(PixelOrder, PositionsComeFromByteMasks)
{
	const auto argb = ComponentPositionsFromMasks(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
	ASSERT_TRUE(argb);
	EXPECT_EQ(argb->red, 2);
	EXPECT_EQ(argb->green, 1);
	EXPECT_EQ(argb->blue, 0);
	EXPECT_EQ(argb->alpha, 3);

	// No alpha mask: alpha takes the byte left over.
	const auto xbgr = ComponentPositionsFromMasks(0x0000FF00, 0x00FF0000, 0xFF000000, 0);
	ASSERT_TRUE(xbgr);
	EXPECT_EQ(xbgr->red, 1);
	EXPECT_EQ(xbgr->green, 2);
	EXPECT_EQ(xbgr->blue, 3);
	EXPECT_EQ(xbgr->alpha, 0);
}

TEST(PixelOrder, ColourMasksThatAreNotWholeSeparateBytesAreUnknown)
{
	EXPECT_FALSE(ComponentPositionsFromMasks(0xF800, 0x07E0, 0x001F, 0)); // 16-bit style masks
	EXPECT_FALSE(ComponentPositionsFromMasks(0xFF, 0xFF, 0xFF00, 0)); // two colours in one byte
}

} // namespace
} // namespace Varkhold
