/*
 * Writes monster model files in memory through the shared test fixtures and checks what
 * LoadMonsterModel makes of them. Write lays out a header of animation slot sizes, gib size pairs
 * and sound sizes, then the polygon table, and then the counts and texture at fixed offsets. After
 * these come the frames, one block per gib, and finally the sound bytes. MakeMonster gives one
 * file with gaps in its slots, one filled gib and three sounds. The tests load that file as it is,
 * damage it case by case, or shrink one gib.
 */
#include "resources/model_loader.h"
#include "resources_fixtures.h"

#include <gtest/gtest.h>

namespace Varkhold
{

using namespace TestFixtures;

namespace
{

// Marks the unused fourth vertex of a triangle polygon.
constexpr uint16_t c_no_vertex = 0xFFFF;

Frame MonsterFrame(int16_t n)
{
	// Three vertices per frame with z values -n, 100 and 50, so frame 0 spans z from -1 to 100.
	return {{{n, 0, int16_t(-n)}}, {{0, n, 100}}, {{int16_t(2 * n), 0, 50}}};
}

Frame GibFrame(int16_t n)
{
	// Two vertices per gib frame, so one gib frame takes 12 bytes.
	return {{{n, n, n}}, {{int16_t(-n), 0, 0}}};
}

struct MonsterFile
{
	// The byte size of each animation slot. A frame of three vertices takes 18 bytes, so 36 means
	// two frames.
	uint16_t animation_sizes[20] = {};
	// The byte sizes of the two animations of each of the three gibs.
	uint16_t gib_sizes[3][2] = {};
	std::vector<uint8_t> sounds[7];
	uint16_t vertices_count = 3;
	std::vector<Polygon> polygons;
	FileContent texture;
	std::vector<Frame> frames;
	struct Gib
	{
		std::vector<Polygon> polygons;
		uint16_t vertices_count;
		std::vector<Frame> frames;
	};
	std::vector<Gib> gibs; // one per non-empty gib
};

FileContent Write(const MonsterFile& m)
{
	Bytes out;
	for (uint16_t size : m.animation_sizes)
		out.U16(size);
	for (const auto& sizes : m.gib_sizes)
		out.U16(sizes[0]).U16(sizes[1]);
	// Sound sizes start at byte 70 and the polygons at byte 102.
	out.PadTo(70);
	for (const auto& sound : m.sounds)
		out.U16(uint16_t(sound.size()));
	out.PadTo(102);
	for (const Polygon& p : m.polygons)
		WritePolygon(out, p);
	// The vertex count, polygon count and texture size sit at byte 18534, with the texture bytes
	// right after them.
	out.PadTo(18534).U16(m.vertices_count).U16(uint16_t(m.polygons.size())).U16(uint16_t(m.texture.size())).Append(m.texture);
	for (const Frame& f : m.frames)
		WriteFrame(out, f);
	for (const auto& gib : m.gibs)
	{
		Bytes block;
		for (const Polygon& p : gib.polygons)
			WritePolygon(block, p);
		// Each gib block pads its polygons to 18432 bytes, writes its two counts, and pads to
		// 18438 before its frames.
		block.PadTo(18432).U16(gib.vertices_count).U16(uint16_t(gib.polygons.size())).PadTo(18438);
		for (const Frame& f : gib.frames)
			WriteFrame(block, f);
		out.Append(block.data);
	}
	// Sound bytes come last, in slot order, so cutting the final byte shortens sound 6.
	for (const auto& sound : m.sounds)
		out.Append(sound);
	return out.data;
}

// Slots 0, 3 and 5 in use (1, 2 and 1 frames); slot 7 holds less than a frame.
// Gib 0 empty, gib 1 with 1 + 2 frames, gib 2 empty.
MonsterFile MakeMonster()
{
	MonsterFile m;
	m.animation_sizes[0] = 18;
	m.animation_sizes[3] = 36;
	m.animation_sizes[5] = 18;
	// 10 bytes are less than one 18-byte frame, so slot 7 yields no animation.
	m.animation_sizes[7] = 10;
	m.gib_sizes[1][0] = 12;
	m.gib_sizes[1][1] = 24;
	m.sounds[0] = {1, 2, 3};
	m.sounds[2] = {4, 5};
	m.sounds[6] = {6};
	m.polygons = {
		{{0, 1, 2, c_no_vertex}, {{8192, 256}, {0, 0}, {16384, 512}, {0, 0}}, 0, 0, 64},
		{{2, 1, 0, c_no_vertex}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 5, 0b1001, 0},
	};
	// 128 texture bytes at width 64 give a height of 2.
	m.texture = FileContent(128, 9);
	m.frames = {MonsterFrame(1), MonsterFrame(2), MonsterFrame(3), MonsterFrame(4)};
	m.gibs = {{{{{0, 1, 1, c_no_vertex}, {{8192, 512}, {0, 0}, {0, 0}, {0, 0}}, 0, 0, 0}}, 2, {GibFrame(7), GibFrame(8), GibFrame(9)}}};
	return m;
}

} // namespace

TEST(MonsterModelTest, SlotsWithGapsGibsAndSounds)
{
	Model model;
	ASSERT_TRUE(LoadMonsterModel(Write(MakeMonster()), model));

	EXPECT_EQ(model.texture_width, 64u);
	EXPECT_EQ(model.texture_height, 2u);
	EXPECT_EQ(model.texture_data, FileContent(128, 9));

	EXPECT_EQ(model.frames_count, 4u);
	ASSERT_EQ(model.animations.size(), 3u);
	// Each row is slot id, first frame and frame count. Slot 3 starts at frame 1 because slot 0
	// took one frame.
	const uint32_t expected_animations[3][3] = {{0, 0, 1}, {3, 1, 2}, {5, 3, 1}};
	for (size_t i = 0; i < 3; ++i)
	{
		EXPECT_EQ(model.animations[i].id, expected_animations[i][0]) << i;
		EXPECT_EQ(model.animations[i].first_frame, expected_animations[i][1]) << i;
		EXPECT_EQ(model.animations[i].frames_count, expected_animations[i][2]) << i;
	}
	ASSERT_EQ(model.animations_vertices.size(), 12u);
	// Vertex 9 is the first vertex of frame 3, built by MonsterFrame(4).
	EXPECT_EQ(model.animations_vertices[9].pos[0], 4);
	EXPECT_EQ(model.frames_bounding_boxes.size(), 4u);
	EXPECT_FLOAT_EQ(model.z_min, -1.0f / 2048.0f); // frame 0
	EXPECT_FLOAT_EQ(model.z_max, 100.0f / 2048.0f);

	// u / (64 * 256), v + 4 * v offset over height * 256; group bits, 64 when 0.
	ASSERT_EQ(model.vertices.size(), 6u);
	// For vertex 0, u 8192 / (64 * 256) = 0.5, and v is 256 plus 4 * 64, over 2 * 256, which gives
	// 1.
	EXPECT_FLOAT_EQ(model.vertices[0].tex_coord[0], 0.5f);
	EXPECT_FLOAT_EQ(model.vertices[0].tex_coord[1], (256.0f + 256.0f) / 512.0f);
	EXPECT_FLOAT_EQ(model.vertices[2].tex_coord[0], 1.0f);
	EXPECT_FLOAT_EQ(model.vertices[2].tex_coord[1], (512.0f + 256.0f) / 512.0f);
	EXPECT_EQ(model.vertices[0].groups_mask, 64);
	EXPECT_EQ(model.vertices[3].groups_mask, 5);
	// Each triangle's indices come out in reverse order. The second polygon, with its flag bits,
	// lands in the transparent list in both windings.
	EXPECT_EQ(model.regular_triangles_indices, (std::vector<uint16_t>{2, 1, 0}));
	EXPECT_EQ(model.transparent_triangles_indices, (std::vector<uint16_t>{5, 4, 3, 3, 4, 5}));

	ASSERT_EQ(model.submodels.size(), 3u);
	EXPECT_EQ(model.submodels[0].frames_count, 0u);
	EXPECT_TRUE(model.submodels[0].vertices.empty());
	EXPECT_EQ(model.submodels[2].frames_count, 0u);
	const Submodel& gib = model.submodels[1];
	EXPECT_EQ(gib.frames_count, 3u);
	ASSERT_EQ(gib.animations.size(), 2u);
	// Both gib animations carry id 1. The 12-byte one holds one two-vertex frame and the 24-byte
	// one holds two.
	EXPECT_EQ(gib.animations[0].id, 1u);
	EXPECT_EQ(gib.animations[0].first_frame, 0u);
	EXPECT_EQ(gib.animations[0].frames_count, 1u);
	EXPECT_EQ(gib.animations[1].id, 1u);
	EXPECT_EQ(gib.animations[1].first_frame, 1u);
	EXPECT_EQ(gib.animations[1].frames_count, 2u);
	ASSERT_EQ(gib.animations_vertices.size(), 6u);
	// Index 4 is the first vertex of frame 2, built by GibFrame(9).
	EXPECT_EQ(gib.animations_vertices[4].pos[0], 9);
	ASSERT_EQ(gib.vertices.size(), 3u);
	EXPECT_FLOAT_EQ(gib.vertices[0].tex_coord[1], 512.0f / 512.0f); // the monster's texture height
	EXPECT_EQ(gib.vertices[0].groups_mask, 64);

	ASSERT_EQ(model.sounds.size(), 7u);
	EXPECT_EQ(model.sounds[0], (std::vector<uint8_t>{1, 2, 3}));
	EXPECT_TRUE(model.sounds[1].empty());
	EXPECT_EQ(model.sounds[2], (std::vector<uint8_t>{4, 5}));
	EXPECT_EQ(model.sounds[6], (std::vector<uint8_t>{6}));
}

TEST(MonsterModelTest, DamagedMonsterFilesAreRefused)
{
	const auto modified = [](auto change) {
		MonsterFile m = MakeMonster();
		change(m);
		return Write(m);
	};
	// Dropping the last byte cuts sound 6 short.
	FileContent truncated = Write(MakeMonster());
	truncated.pop_back(); // the last sound
	const struct
	{
		const char* what;
		FileContent file;
	} cases[] = {
		{"empty", {}},
		{"no vertices", modified([](MonsterFile& m) { m.vertices_count = 0; })},
		{"no animation", modified([](MonsterFile& m) { m.animation_sizes[0] = m.animation_sizes[3] = m.animation_sizes[5] = 0; })},
		{"frames past the end", modified([](MonsterFile& m) { m.animation_sizes[9] = 60000; })},
		{"vertex index out of range", modified([](MonsterFile& m) { m.polygons[1].vertex_ids[1] = 3; })},
		{"no texture", modified([](MonsterFile& m) { m.texture.clear(); })},
		{"gib without vertices", modified([](MonsterFile& m) { m.gibs[0].vertices_count = 0; })},
		{"gib vertex index out of range", modified([](MonsterFile& m) { m.gibs[0].polygons[0].vertex_ids[0] = 2; })},
		{"gib block past the end", modified([](MonsterFile& m) { m.gib_sizes[2][0] = 12; })},
		{"sound past the end", truncated},
	};
	for (const auto& c : cases)
	{
		Model model;
		EXPECT_FALSE(LoadMonsterModel(c.file, model)) << c.what;
		// A refused file must leave the model empty.
		EXPECT_EQ(model.frames_count, 0u) << c.what;
		EXPECT_TRUE(model.submodels.empty() && model.sounds.empty() && model.vertices.empty()) << c.what;
	}

	const FileContent file = Write(MakeMonster());
	// Every 101st prefix length, all shorter than the whole file, must be refused.
	for (size_t length = 0; length < file.size(); length += 101)
	{
		Model model;
		EXPECT_FALSE(LoadMonsterModel(std::span(file).first(length), model)) << length;
	}
}

TEST(MonsterModelTest, GibShorterThanAFrameStaysEmpty)
{
	MonsterFile m = MakeMonster();
	// Both sizes are below one 12-byte gib frame.
	m.gib_sizes[1][0] = 4;
	m.gib_sizes[1][1] = 6;
	m.gibs[0].frames = {};
	// The 10 zero bytes go in before the last six bytes, which belong to the three sounds.
	FileContent file = Write(m);
	// The block still takes its 10 frame bytes.
	file.insert(file.end() - 6, 10, 0);
	Model model;
	ASSERT_TRUE(LoadMonsterModel(file, model));
	EXPECT_EQ(model.submodels[1].frames_count, 0u);
	EXPECT_TRUE(model.submodels[1].vertices.empty());
	// Sound 6 still reading 6 shows that the loader skipped the gib's 10 bytes and kept the sound
	// offsets aligned.
	EXPECT_EQ(model.sounds[6], (std::vector<uint8_t>{6}));
}

} // namespace Varkhold
