/*
 * Builds a small 3O model in memory with the fixture writers and checks what LoadModel and
 * LoadModelWithAnimations make of it: frames, animations, bounding boxes, texture, triangle lists
 * and per-vertex texture coordinates. MakeTestModel gives the same file on every call: four
 * reference vertices, a quad and a triangle, and a 64 x 2 texture. ShiftedFrame derives animation
 * frames from that reference, so each expected value can be traced by its offset. The last tests
 * damage the file by rewriting single header words or by cutting it short, and expect each failure
 * to leave the model empty.
 */
#include "resources/model_loader.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

// Marks an unused fourth vertex slot, so the second polygon has three corners and loads as a
// single triangle.
constexpr uint16_t c_no_vertex = 0xFFFF;

// Four vertices; a two-sided transparent quad and an alpha-tested triangle.
const Frame c_reference = {{{-2048, 0, 1024}}, {{2048, 0, -512}}, {{0, 4096, 2048}}, {{10, -20, 30}}};
// Quad: groups 0, flags 0b0101 and v offset 3; the tests expect it two-sided and transparent.
// Triangle: groups 7, flags 0b0010 and v offset 0; the tests expect it alpha-tested. Each texture
// coordinate is a u, v pair.
const std::vector<Polygon> c_polygons = {
	{{0, 1, 2, 3}, {{0, 0}, {32, 1}, {64, 2}, {16, 3}}, 0, 0b0101, 3},
	{{3, 2, 1, c_no_vertex}, {{8, 0}, {0, 0}, {0, 0}, {0, 0}}, 7, 0b0010, 0},
};
// Height 2, and 1024 added to every v.
constexpr uint16_t c_texture_word = 0x0400 | 2;

// Byte i is i * 3 truncated to 8 bits, so the texture is not uniform and a copy taken from the
// wrong offset would not compare equal.
FileContent MakeTexture(size_t size)
{
	FileContent texture(size);
	for (size_t i = 0; i < size; ++i)
		texture[i] = uint8_t(i * 3);
	return texture;
}

FileContent MakeTestModel()
{
	// 128 texture bytes at height 2 make the loader report a width of 64, and u coordinates are
	// divided by it: 32 gives 0.5.
	return Make3O(c_polygons, c_reference, c_texture_word, MakeTexture(128));
}

// Moves every vertex's x by d, wrapping in 16 bits, so a test can tell which frame a vertex came
// from by its x offset from the reference.
Frame ShiftedFrame(int16_t d)
{
	Frame frame = c_reference;
	for (auto& v : frame)
		v[0] = int16_t(v[0] + d);
	return frame;
}

} // namespace

TEST(ModelTest, ModelWithoutAnimationHasItsReferenceFrame)
{
	Model model;
	model.submodels.resize(2); // the loader empties what was there
	ASSERT_TRUE(LoadModel(MakeTestModel(), {}, model));

	// Without an animation file, the reference frame becomes the single frame of a single
	// animation with id 0.
	EXPECT_EQ(model.frames_count, 1u);
	ASSERT_EQ(model.animations.size(), 1u);
	EXPECT_EQ(model.animations[0].id, 0u);
	EXPECT_EQ(model.animations[0].first_frame, 0u);
	EXPECT_EQ(model.animations[0].frames_count, 1u);
	EXPECT_EQ(model.texture_width, 64u);
	EXPECT_EQ(model.texture_height, 2u);
	EXPECT_EQ(model.texture_data, MakeTexture(128));
	EXPECT_TRUE(model.submodels.empty());
	EXPECT_TRUE(model.sounds.empty());

	ASSERT_EQ(model.animations_vertices.size(), 4u);
	EXPECT_EQ(model.animations_vertices[3].pos[0], 10);
	EXPECT_EQ(model.animations_vertices[3].pos[1], -20);
	EXPECT_EQ(model.animations_vertices[3].pos[2], 30);
	// Positions are scaled by 1/2048. In the reference frame z runs from -512 to 2048, giving
	// -0.25 and 1.0, and y reaches 4096, giving a box maximum of 2.0.
	EXPECT_FLOAT_EQ(model.z_min, -0.25f);
	EXPECT_FLOAT_EQ(model.z_max, 1.0f);
	ASSERT_EQ(model.frames_bounding_boxes.size(), 1u);
	const FrameBoundingBox& box = model.frames_bounding_boxes[0];
	EXPECT_FLOAT_EQ(box.min[0], -1.0f);
	EXPECT_FLOAT_EQ(box.min[1], -20.0f / 2048.0f);
	EXPECT_FLOAT_EQ(box.min[2], -0.25f);
	EXPECT_FLOAT_EQ(box.max[0], 1.0f);
	EXPECT_FLOAT_EQ(box.max[1], 2.0f);
	EXPECT_FLOAT_EQ(box.max[2], 1.0f);
}

TEST(ModelTest, TwoSidedTransparentQuadAndAlphaTestedTriangle)
{
	Model model;
	ASSERT_TRUE(LoadModel(MakeTestModel(), {}, model));

	// The quad's corners 0-3, then the triangle's 4-6.
	EXPECT_EQ(model.transparent_triangles_indices, (std::vector<uint16_t>{2, 1, 0, 0, 3, 2, 0, 1, 2, 2, 3, 0}));
	// The quad yields both windings of its two triangles because it is two-sided. The triangle
	// alone goes to the regular list, as 6, 5, 4.
	EXPECT_EQ(model.regular_triangles_indices, (std::vector<uint16_t>{6, 5, 4}));

	// There is one output vertex per used polygon corner: 4 for the quad and 3 for the triangle,
	// because the 0xFFFF slot adds none. v is (stored v + polygon v offset + 1024) / height; for
	// quad corner 1 that is (1 + 3 + 1024) / 2 = 514.
	ASSERT_EQ(model.vertices.size(), 7u);
	const struct
	{
		uint16_t vertex_id;
		float u, v;
		uint8_t alpha_test_mask;
	} expected[] = {
		{0, 0.0f, (0 + 3 + 1024) / 2.0f, 0},
		{1, 0.5f, (1 + 3 + 1024) / 2.0f, 0},
		{2, 1.0f, (2 + 3 + 1024) / 2.0f, 0},
		{3, 0.25f, (3 + 3 + 1024) / 2.0f, 0},
		{3, 0.125f, 1024 / 2.0f, 255},
		{2, 0.0f, 1024 / 2.0f, 255},
		{1, 0.0f, 1024 / 2.0f, 255},
	};
	for (size_t i = 0; i < std::size(expected); ++i)
	{
		const ModelVertex& vertex = model.vertices[i];
		EXPECT_EQ(vertex.vertex_id, expected[i].vertex_id) << i;
		EXPECT_FLOAT_EQ(vertex.tex_coord[0], expected[i].u) << i;
		EXPECT_FLOAT_EQ(vertex.tex_coord[1], expected[i].v) << i;
		EXPECT_EQ(vertex.alpha_test_mask, expected[i].alpha_test_mask) << i;
		EXPECT_EQ(vertex.groups_mask, 255) << i; // 3O models ignore the group bits
	}
}

TEST(ModelTest, AnimationFileGivesTheFrames)
{
	// Two frames and 5 stray bytes; the animation's own vertex count word is not used.
	FileContent animation = MakeAni(99, {ShiftedFrame(100), ShiftedFrame(200)});
	// Five bytes are less than one 24-byte frame (4 vertices x 6 bytes), so they add no frame.
	animation.resize(animation.size() + 5, 1);
	Model model;
	ASSERT_TRUE(LoadModel(MakeTestModel(), animation, model));
	EXPECT_EQ(model.frames_count, 2u);
	ASSERT_EQ(model.animations.size(), 1u);
	EXPECT_EQ(model.animations[0].frames_count, 2u);
	ASSERT_EQ(model.animations_vertices.size(), 8u);
	// Index 4 is the first vertex of the second frame, which was shifted by 200.
	EXPECT_EQ(model.animations_vertices[4].pos[0], -2048 + 200);
	ASSERT_EQ(model.frames_bounding_boxes.size(), 2u);
	// (2048 + 200) / 2048 is the second frame's largest x, scaled the same way as the reference.
	EXPECT_FLOAT_EQ(model.frames_bounding_boxes[1].max[0], (2048.0f + 200.0f) / 2048.0f);
	EXPECT_FLOAT_EQ(model.z_max, 1.0f); // always the reference frame's
}

TEST(ModelTest, ModelWithAnimationsJoinsWholeFramesOnly)
{
	FileContent stat = MakeAni(4, {ShiftedFrame(1), ShiftedFrame(2)});
	stat.resize(stat.size() + 7, 0x55); // part of a frame: must not shift the next file
	const FileContent shoot = MakeAni(4, {ShiftedFrame(3)});
	// Each file becomes one animation, numbered in list order, and its frames follow the previous
	// file's.
	const std::span<const uint8_t> files[] = {stat, shoot};

	Model model;
	ASSERT_TRUE(LoadModelWithAnimations(MakeTestModel(), files, model));
	EXPECT_EQ(model.frames_count, 3u);
	ASSERT_EQ(model.animations.size(), 2u);
	EXPECT_EQ(model.animations[0].id, 0u);
	EXPECT_EQ(model.animations[0].first_frame, 0u);
	EXPECT_EQ(model.animations[0].frames_count, 2u);
	EXPECT_EQ(model.animations[1].id, 1u);
	EXPECT_EQ(model.animations[1].first_frame, 2u);
	EXPECT_EQ(model.animations[1].frames_count, 1u);
	ASSERT_EQ(model.animations_vertices.size(), 12u);
	// Vertex 8 opens frame 2, the only frame of the second file, so it carries that file's shift
	// of 3.
	EXPECT_EQ(model.animations_vertices[8].pos[0], -2048 + 3);
	EXPECT_EQ(model.animations_vertices[11].pos[2], 30);
	EXPECT_EQ(model.frames_bounding_boxes.size(), 3u);
}

TEST(ModelTest, ModelWithAnimationsRefusesMismatchedFiles)
{
	// Unlike LoadModel, this path needs each file's vertex count word to equal the model's 4. This
	// file, with 4 and one reference frame, is the accepted first file of every pair.
	const FileContent good = MakeAni(4, {c_reference});
	const struct
	{
		const char* what;
		FileContent animation;
	} cases[] = {
		{"other vertex count", MakeAni(3, {{{{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}}})},
		{"zero vertex count", MakeAni(0, {})},
		{"missing file", {}},
		{"no whole frame", MakeAni(4, {{{{0, 0, 0}}}})},
	};
	// Each bad file follows a good one, so a refusal must also drop the frames already taken from
	// the first file.
	for (const auto& c : cases)
	{
		const std::span<const uint8_t> files[] = {good, c.animation};
		Model model;
		EXPECT_FALSE(LoadModelWithAnimations(MakeTestModel(), files, model)) << c.what;
		EXPECT_EQ(model.frames_count, 0u) << c.what;
		EXPECT_TRUE(model.animations.empty()) << c.what;
	}
	Model model;
	// An empty list of animation files is refused as well.
	EXPECT_FALSE(LoadModelWithAnimations(MakeTestModel(), {}, model));
}

TEST(ModelTest, DamagedModelFilesAreRefused)
{
	const FileContent model = MakeTestModel();
	// Copies the valid file with one little-endian word replaced. The header words sit at 18432
	// (vertex count), 18434 (polygon count) and 18436 (texture word); polygon 0's first two vertex
	// ids sit at 0 and 2.
	const auto with_u16 = [&](size_t offset, uint16_t value) {
		FileContent copy = model;
		copy[offset] = uint8_t(value);
		copy[offset + 1] = uint8_t(value >> 8);
		return copy;
	};
	FileContent truncated_texture = model;
	truncated_texture.resize(model.size() - 1);
	FileContent header_only = model;
	// The header ends at 18438, after its three words, so 18437 bytes leave it one byte short.
	header_only.resize(18437);

	// The frame area from 12800 to 18432 holds 5632 bytes, room for 938 six-byte vertices, so 939
	// is one too many. The 12800-byte polygon area holds 400 records of 32 bytes, so 401
	// overflows. A vertex id of 4 points past the fourth vertex.
	const struct
	{
		const char* what;
		FileContent model;
		FileContent animation;
	} cases[] = {
		{"empty", {}, {}},
		{"shorter than the header", header_only, {}},
		{"no vertices", with_u16(18432, 0), {}},
		{"more vertices than the reference frame holds", with_u16(18432, 939), {}},
		{"more polygons than fit", with_u16(18434, 401), {}},
		{"vertex index out of range", with_u16(2, 4), {}},
		{"huge vertex index", with_u16(0, 0xFFFF), {}},
		{"texture past the end", truncated_texture, {}},
		{"texture height 0", with_u16(18436, 0x0400), {}},
		{"animation shorter than a frame", model, MakeAni(4, {{{{1, 2, 3}}}})},
		{"animation of one byte", model, {1}},
	};
	for (const auto& c : cases)
	{
		Model out;
		// A nonzero count is set first, so the test can see that a refusal resets it.
		out.frames_count = 5;
		EXPECT_FALSE(LoadModel(c.model, c.animation, out)) << c.what;
		EXPECT_EQ(out.frames_count, 0u) << c.what;
		EXPECT_TRUE(out.vertices.empty() && out.animations.empty() && out.texture_data.empty()) << c.what;
	}
}

TEST(ModelTest, TruncationAtEveryLengthIsRefusedSafely)
{
	// Under the sanitizers: no cut of the file may read out of bounds.
	const FileContent model = MakeTestModel();
	// Steps of 97 bytes give prefixes that end inside the header, polygon, frame and texture areas
	// without trying every length.
	for (size_t length = 0; length < model.size(); length += 97)
	{
		Model out;
		EXPECT_FALSE(LoadModel(std::span(model).first(length), {}, out)) << length;
	}
}

} // namespace Varkhold
