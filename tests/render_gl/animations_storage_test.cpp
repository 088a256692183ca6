// Animation vertex storage: the kind chosen from the setting and the limit, the
// shaders' defines, and the 2D kind's row padding.

#include "common/log.h"
#include "common/settings.h"
#include "render_gl/animations_storage.h"

#include <gtest/gtest.h>

namespace Varkhold
{
namespace
{

TEST(AnimationsStorageTest, KindFromSettingAndLimit)
{
	struct Case
	{
		int setting;
		int limit;
		AnimationsStorageKind kind;
		int stored; // what the setting holds afterwards
	};
	// With setting 0 the limit decides: 65536 gives 2D textures, while 2097152 or more gives
	// buffer textures. Settings 1 and 2 force a kind whatever the limit. Out-of-range values such
	// as 5 or -1 are chosen by limit and stored back as 0.
	const Case cases[] = {
		{0, 65536, AnimationsStorageKind::Texture2D, 0},
		{0, 2097152, AnimationsStorageKind::TextureBuffer, 0},
		{0, 134217728, AnimationsStorageKind::TextureBuffer, 0},
		{1, 65536, AnimationsStorageKind::TextureBuffer, 1},
		{2, 134217728, AnimationsStorageKind::Texture2D, 2},
		{5, 65536, AnimationsStorageKind::Texture2D, 0},
		{-1, 2097152, AnimationsStorageKind::TextureBuffer, 0},
	};
	for (const Case& c : cases)
	{
		Settings settings("animations.cfg");
		settings.SetInt("r_animations_storage", c.setting);
		EXPECT_EQ(ChooseAnimationsStorageKind(settings, c.limit), c.kind) << c.setting << " " << c.limit;
		// Reading the setting back shows whether the chooser reset an invalid value; 99 appears
		// only if the key were missing.
		EXPECT_EQ(settings.GetInt("r_animations_storage", 99), c.stored) << c.setting;
	}
}

TEST(AnimationsStorageTest, WarningOnlyWhenATooSmallBufferIsForced)
{
	Settings settings("animations.cfg");
	std::vector<std::string> lines;
	// Every log line is captured; the listener is removed at the end so it does not outlive the
	// local vector.
	Log::SetLogListener([&lines](std::string line) { lines.push_back(std::move(line)); });
	const auto has_warning = [&lines]
	{
		for (const std::string& line : lines)
			if (line == "Warning, GL_MAX_TEXTURE_BUFFER_SIZE is too small, required at least 2097152")
				return true;
		return false;
	};
	// With the default setting a small limit simply falls back to 2D textures, and no warning is
	// logged.
	ChooseAnimationsStorageKind(settings, 65536);
	EXPECT_FALSE(has_warning());
	EXPECT_EQ(lines.front(), "GL_MAX_TEXTURE_BUFFER_SIZE is 65536");
	EXPECT_EQ(lines.back(), "Use 2d textures as animations storage");
	lines.clear();
	// Forcing buffer textures at the same limit keeps that choice but logs the warning with the
	// 2097152 minimum.
	settings.SetInt("r_animations_storage", 1);
	ChooseAnimationsStorageKind(settings, 65536);
	EXPECT_TRUE(has_warning());
	EXPECT_EQ(lines.back(), "Use buffer textures as animations storage");
	Log::SetLogListener(nullptr);
}

TEST(AnimationsStorageTest, DefinesOfEachKind)
{
	EXPECT_TRUE(GetAnimationsStorageDefines(AnimationsStorageKind::TextureBuffer).empty());
	EXPECT_EQ(GetAnimationsStorageDefines(AnimationsStorageKind::Texture2D),
		(std::vector<std::string>{"USE_2D_TEXTURES_FOR_ANIMATIONS", "ANIMATION_TEXTURE_WIDTH 1024"}));
}

TEST(AnimationsStorageTest, RowsPaddedWithZeros)
{
	// 1025 vertices need two rows of 1024, so padding grows the list to 2048 and returns 2. Each
	// vertex becomes four int16 texels, the fourth being 0.
	std::vector<ModelAnimationVertex> vertices(1025);
	for (size_t i = 0; i < vertices.size(); ++i)
		vertices[i] = {{int16_t(i), int16_t(-int(i)), 7}};
	EXPECT_EQ(PadAnimationVerticesToRows(vertices), 2u);
	ASSERT_EQ(vertices.size(), 2048u);
	const std::vector<int16_t> texels = MakeAnimationTexels(vertices);
	ASSERT_EQ(texels.size(), 2048u * 4);
	// Vertex 1024 is column 0 of the second row, zeros follow it.
	EXPECT_EQ(texels[1024 * 4 + 0], 1024);
	EXPECT_EQ(texels[1024 * 4 + 1], -1024);
	EXPECT_EQ(texels[1024 * 4 + 2], 7);
	EXPECT_EQ(texels[1024 * 4 + 3], 0);
	for (size_t i = 1025 * 4; i < texels.size(); ++i)
		ASSERT_EQ(texels[i], 0) << i;

	std::vector<ModelAnimationVertex> exact(1024), none;
	// An exact multiple of the row width is not padded, and an empty list stays empty with zero
	// rows.
	EXPECT_EQ(PadAnimationVerticesToRows(exact), 1u);
	EXPECT_EQ(exact.size(), 1024u);
	EXPECT_EQ(PadAnimationVerticesToRows(none), 0u);
	EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace Varkhold
