/*
 * Writes sprite files with MakeSprite and checks how LoadSprite lays out their frames. Each
 * frame's columns are stored bottom row first and come out top row first in a common frame size,
 * placed by the frame's hot spot; places no column covers read T. The remaining tests probe the
 * limits c_max_sprite_frame_side and c_max_sprite_pixels and check that damaged files are refused.
 * They also load every short prefix to exercise the bounds checks.
 */
#include "resources/sprite_loader.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

struct SpriteFrameData
{
	// hot_spot sets where the frame sits horizontally; the tests expect a start column of
	// frame_width / 2 - hot_spot.
	uint16_t width, height, hot_spot;
	FileContent columns; // left column first, each from the bottom row up
};

// Writes a word with the frame count, then for each frame its width, height and hot spot words
// followed by its width x height column bytes.
FileContent MakeSprite(const std::vector<SpriteFrameData>& frames)
{
	Bytes out;
	out.U16(uint16_t(frames.size()));
	for (const auto& f : frames)
		out.U16(f.width).U16(f.height).U16(f.hot_spot).Append(f.columns);
	return out.data;
}

// The value the loader leaves in pixels that no frame column covers.
constexpr uint8_t T = 255;

} // namespace

TEST(SpriteTest, ColumnsBottomUpWithTheHotSpotInTheMiddle)
{
	// Frame 0: 3 x 2, hot spot 1; frame 1: 2 x 1, hot spot 3 makes the sprite 6 wide.
	const FileContent file = MakeSprite({
		{3, 2, 1, {10, 11, 20, 21, 30, 31}},
		{2, 1, 3, {40, 50}},
	});
	Sprite sprite;
	ASSERT_TRUE(LoadSprite(file, sprite));
	EXPECT_EQ(sprite.frame_width, 6u);
	EXPECT_EQ(sprite.frame_height, 2u);
	EXPECT_EQ(sprite.frames_count, 2u);
	// Frame 0's column 0 holds 10 at the bottom and 11 at the top. Frame 1 is one row tall and
	// lands in the top row.
	const FileContent expected = {
		T, T, 11, 21, 31, T, // frame 0 starts at 6 / 2 - 1; top row first
		T, T, 10, 20, 30, T,
		40, 50, T, T, T, T, // frame 1 starts at 6 / 2 - 3
		T, T, T, T, T, T,
	};
	EXPECT_EQ(sprite.data, expected);
}

TEST(SpriteTest, StartColumnFollowsTheHotSpot)
{
	const struct
	{
		uint16_t hot_spot;
		size_t first_column;
	} cases[] = {{6, 0}, {5, 1}, {0, 6}};
	for (const auto& c : cases)
	{
		const FileContent file = MakeSprite({{12, 1, 0, FileContent(12, 1)}, {10, 1, c.hot_spot, FileContent(10, 2)}});
		Sprite sprite;
		ASSERT_TRUE(LoadSprite(file, sprite));
		ASSERT_EQ(sprite.frame_width, 12u);
		const auto frame1 = sprite.data.begin() + 12;
		const size_t first = size_t(std::find(frame1, frame1 + 12, 2) - frame1);
		EXPECT_EQ(first, c.first_column) << c.hot_spot;
	}
}

TEST(SpriteTest, ColumnsRightOfTheFrameAreDropped)
{
	// Hot spot 0 of a 4-wide frame in a 4-wide sprite: columns 2 and 3 would land outside.
	const FileContent file = MakeSprite({{4, 1, 0, {1, 2, 3, 4}}});
	Sprite sprite;
	ASSERT_TRUE(LoadSprite(file, sprite));
	// The frame starts at 4 / 2 - 0 = 2, so columns 1 and 2 fill the last two places and columns 3
	// and 4 fall outside.
	EXPECT_EQ(sprite.data, (FileContent{T, T, 1, 2}));
}

TEST(SpriteTest, TheLargestAllowedSpriteLoads)
{
	const uint16_t side = c_max_sprite_frame_side;
	// Enough side x side frames to reach the pixel cap. Each frame is one column with its hot spot
	// in the middle, and the sprite is expected to be side wide.
	const size_t frames = c_max_sprite_pixels / (size_t(side) * side);
	const FileContent file = MakeSprite(std::vector<SpriteFrameData>(frames, SpriteFrameData{1, side, side / 2, FileContent(side, 1)}));
	Sprite sprite;
	ASSERT_TRUE(LoadSprite(file, sprite));
	EXPECT_EQ(sprite.frame_width, side);
	EXPECT_EQ(sprite.frame_height, side);
	EXPECT_EQ(sprite.data.size(), c_max_sprite_pixels);
}

TEST(SpriteTest, DamagedSpritesAreRefused)
{
	// 60000 small frames with hot spot 300 ask for far more output than the cap.
	std::vector<SpriteFrameData> many(60000, SpriteFrameData{1, 1, 300, {7}});
	const uint16_t side = c_max_sprite_frame_side;
	// 'count past the end' claims 3 frames but holds one 1 x 1 frame. 'pixels past the cap' is the
	// largest allowed sprite plus one frame.
	const struct
	{
		const char* what;
		FileContent file;
	} cases[] = {
		{"empty", {}},
		{"no frames", MakeSprite({})},
		{"frame past the end", MakeSprite({{4, 4, 0, FileContent(15, 1)}})},
		{"count past the end", Bytes().U16(3).U16(1).U16(1).U16(0).U8(1).data},
		{"no columns", MakeSprite({{0, 5, 0, {}}, {0, 3, 0, {}}})},
		{"huge output", MakeSprite(many)},
		{"frame taller than any", MakeSprite({{1, c_max_sprite_frame_side + 1, 0, FileContent(c_max_sprite_frame_side + 1, 1)}})},
		{"hot spot far right", MakeSprite({{1, 1, c_max_sprite_frame_side / 2 + 1, {1}}})},
		{"pixels past the cap", MakeSprite(std::vector<SpriteFrameData>(c_max_sprite_pixels / (side * side) + 1,
			SpriteFrameData{1, side, side / 2, FileContent(side, 1)}))},
	};
	for (const auto& c : cases)
	{
		Sprite sprite;
		// Set first so the test can see a refusal reset it.
		sprite.frames_count = 3;
		// Under the sanitizers: every cut of the file is read safely as well.
		for (size_t length = 0; length < std::min<size_t>(c.file.size(), 64); ++length)
			LoadSprite(std::span(c.file).first(length), sprite);
		EXPECT_FALSE(LoadSprite(c.file, sprite)) << c.what;
		EXPECT_EQ(sprite.frames_count, 0u) << c.what;
		EXPECT_TRUE(sprite.data.empty()) << c.what;
	}
}

} // namespace Varkhold
