// Model groups and monster models: picture placement in the texture array,
// geometry records over the shared buffers, texels, and player skins.

#include "common/log.h"
#include "render_gl/models_group.h"
#include "render_gl/monster_models.h"
#include "resources/game_resources.h"
#include "resources/vfs.h"

#include "sample_data/sample_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace Varkhold
{
namespace
{

// A placement reduced to layer and row so that whole vectors compare with EXPECT_EQ.
struct Place
{
	uint32_t layer, y;
};

// Converts PlaceModelsPictures output, which keeps input order, and writes the number of layers
// used into `layers`.
std::vector<Place> Placed(std::vector<uint32_t> heights, uint32_t& layers)
{
	std::vector<Place> out;
	for (const ModelPicturePlace& p : PlaceModelsPictures(heights, layers))
		out.push_back({p.layer, p.y});
	return out;
}

bool operator==(const Place& a, const Place& b)
{
	return a.layer == b.layer && a.y == b.y;
}

// Lets gtest print mismatching placements as "(layer, y)".
std::ostream& operator<<(std::ostream& s, const Place& p)
{
	return s << "(" << p.layer << ", " << p.y << ")";
}

TEST(ModelsGroupTest, PicturePlacement)
{
	struct Case
	{
		std::vector<uint32_t> heights;
		std::vector<Place> places;
		uint32_t layers;
	};
	// Layers are 2048 rows tall, with a 16-row gap above each picture. For {100, 100, 100} that
	// gives rows 16, 16 + 100 + 16 = 132 and 248. The 1500-row picture leaves 2048 - 1532 = 516
	// rows, too few for 600, so 600 follows 1000 in layer 1 at 1032. A height of 2032 fits exactly
	// (16 + 2032 = 2048).
	const Case cases[] = {
		// The best fit goes first; what no longer fits opens the next layer.
		{{1000, 1500, 600}, {{1, 16}, {0, 16}, {1, 1032}}, 2},
		{{2032}, {{0, 16}}, 1},
		{{2033}, {{1, 16}}, 2}, // does not fit below the gap: layer 0 stays empty
		{{100, 100, 100}, {{0, 16}, {0, 132}, {0, 248}}, 1},
		{{}, {}, 0},
		// Taller than a layer: never the best fit, it opens a layer of its own.
		{{5000, 10}, {{1, 16}, {0, 16}}, 2},
	};
	for (const Case& c : cases)
	{
		// Starts at 99 to prove the call overwrites the count, including with 0 for no pictures.
		uint32_t layers = 99;
		EXPECT_EQ(Placed(c.heights, layers), c.places) << c.heights.size();
		EXPECT_EQ(layers, c.layers);
	}
}

// A 64-wide picture in one index except texel 0. It has two vertices, two animation vertices per
// frame, 3 regular indices and 6 transparent indices.
Model MakeModel(uint32_t height, uint8_t color, uint32_t frames)
{
	Model model;
	model.texture_width = 64;
	model.texture_height = height;
	model.texture_data.assign(size_t(64) * height, color);
	model.texture_data[0] = 0; // transparent corner
	model.frames_count = frames;
	model.vertices = {{{0.5f, 1.0f}, 1, 255, 3}, {{0.0f, 0.0f}, 0, 0, 255}};
	model.animations_vertices.assign(size_t(2) * frames, ModelAnimationVertex{{1, 2, 3}});
	model.regular_triangles_indices = {0, 1, 1};
	model.transparent_triangles_indices = {1, 0, 0, 0, 1, 1};
	return model;
}

TEST(ModelsGroupTest, ContentOfTwoModels)
{
	Palette palette{};
	// Index i becomes (i, 255 - i, 7), so index 9 reads (9, 246, 7) below.
	for (uint32_t i = 0; i < 256; ++i)
		palette[i * 3] = uint8_t(i), palette[i * 3 + 1] = uint8_t(255 - i), palette[i * 3 + 2] = 7;
	const std::vector<Model> models{MakeModel(1500, 9, 3), MakeModel(1000, 20, 0)};
	ModelsGroupContent content;
	BuildModelsGroupContent(models, palette, content);

	// 1500 and 1000 rows cannot share one 2048-row layer.
	ASSERT_EQ(content.layer_count, 2u);
	// RGBA texels for layers x 2048 rows x 64 columns.
	ASSERT_EQ(content.texels.size(), size_t(2) * 64 * 2048 * 4);
	ASSERT_EQ(content.geometry.size(), 2u);
	const ModelGeometry& a = content.geometry[0];
	const ModelGeometry& b = content.geometry[1];
	EXPECT_EQ(a.frame_count, 3u);
	EXPECT_EQ(a.animation_vertices_per_frame, 2u);
	EXPECT_EQ(a.first_index, 0u);
	EXPECT_EQ(a.index_count, 3u);
	EXPECT_EQ(a.first_transparent_index, 3u);
	EXPECT_EQ(a.transparent_index_count, 6u);
	EXPECT_EQ(b.frame_count, 0u);
	EXPECT_EQ(b.animation_vertices_per_frame, 0u); // no frames
	// Model 0 takes 2 vertices, 2 x 3 = 6 animation vertices and 3 + 6 indices, so model 1 starts
	// at vertex 2, animation vertex 6 and index 9, and its transparent indices at 9 + 3 = 12.
	EXPECT_EQ(b.first_vertex, 2u);
	EXPECT_EQ(b.first_animation_vertex, 6u);
	EXPECT_EQ(b.first_index, 9u);
	EXPECT_EQ(b.first_transparent_index, 12u);
	// Indices stay relative to each model's own vertices.
	EXPECT_EQ(content.buffers.indices[9], 0);
	EXPECT_EQ(content.buffers.indices[10], 1);

	// Model 0 (1500 rows) at layer 0 row 16, model 1 at layer 1 row 16.
	const ModelVertexGL& v = content.buffers.vertices[0];
	EXPECT_EQ(v.tex_id, 0);
	EXPECT_FLOAT_EQ(v.tex_coord[0], 0.5f);
	// The vertex's v of 1.0 is scaled by 1500 / 2048 and shifted down by the 16-row gap.
	EXPECT_FLOAT_EQ(v.tex_coord[1], 1500.0f / 2048.0f + 16.0f / 2048.0f);
	EXPECT_EQ(v.vertex_id, 1);
	EXPECT_EQ(v.alpha_test_mask, 255);
	EXPECT_EQ(v.groups_mask, 3);
	EXPECT_EQ(content.buffers.vertices[2].tex_id, 1);
	// Vertex 3 is model 1's second vertex, with v 0, so it lands on row 16 of layer 1.
	EXPECT_FLOAT_EQ(content.buffers.vertices[3].tex_coord[1], 16.0f / 2048.0f);

	const auto texel = [&content](uint32_t layer, uint32_t row, uint32_t column)
	{
		// Texels are laid out by layer, then row, then column, 4 bytes each.
		const size_t i = ((size_t(layer) * 2048 + row) * 64 + column) * 4;
		return std::array<uint8_t, 4>{content.texels[i], content.texels[i + 1], content.texels[i + 2], content.texels[i + 3]};
	};
	EXPECT_EQ(texel(0, 15, 5), (std::array<uint8_t, 4>{0, 0, 0, 0})); // the gap stays transparent black
	// Index 0 keeps its palette RGB (0, 255, 7) but gets alpha 0.
	EXPECT_EQ(texel(0, 16, 0), (std::array<uint8_t, 4>{0, 255, 7, 0})); // index 0 is transparent
	EXPECT_EQ(texel(0, 16, 1), (std::array<uint8_t, 4>{9, 246, 7, 255}));
	// The picture's last row is 16 + 1500 - 1 = 1515; row 1516 is gap again.
	EXPECT_EQ(texel(0, 1515, 63), (std::array<uint8_t, 4>{9, 246, 7, 255}));
	EXPECT_EQ(texel(0, 1516, 63), (std::array<uint8_t, 4>{0, 0, 0, 0}));
	// Row 1015 is model 1's last row, 16 + 1000 - 1.
	EXPECT_EQ(texel(1, 1015, 2), (std::array<uint8_t, 4>{20, 235, 7, 255}));
}

TEST(ModelsGroupTest, DamagedPicturesCopyOnlyWhatTheyHave)
{
	Palette palette{};
	std::vector<Model> models{MakeModel(3000, 5, 1), MakeModel(100, 5, 1)};
	models[1].texture_data.resize(64 * 10); // shorter than its height
	models[1].texture_width = 200; // rows wider than a layer are cut
	std::vector<std::string> lines;
	// The listener captures log lines so the size warning can be checked, and it is removed right
	// after the build.
	Log::SetLogListener([&lines](std::string line) { lines.push_back(std::move(line)); });
	ModelsGroupContent content;
	BuildModelsGroupContent(models, palette, content);
	Log::SetLogListener(nullptr);
	// The 3000-row picture takes a layer of its own, as in the 5000-row case above.
	ASSERT_EQ(content.layer_count, 2u);
	EXPECT_NE(std::find(lines.begin(), lines.end(), "Model texture height is too big: 3000"), lines.end());
	// The tall picture fills its layer from row 16 to the end and no further.
	EXPECT_EQ(content.texels[((size_t(1) * 2048 + 2047) * 64 + 3) * 4 + 3], 255);
}

class SampleModelsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// ASSERT in SetUp stops the test before resources_ is used.
		ASSERT_TRUE(SampleData::WriteArchive("DRK.BIN"));
		resources_ = LoadGameResources(std::make_shared<Vfs>("DRK.BIN", nullptr));
		ASSERT_NE(resources_, nullptr);
	}

	GameResourcesConstPtr resources_;
};

// Every group of the sample data: each model's records point at its own data.
TEST_F(SampleModelsTest, GroupsHoldEveryModelUnchanged)
{
	// The same check runs over four model groups of the sample archive.
	for (const std::vector<Model>* models : {&resources_->items_models, &resources_->rockets_models,
			 &resources_->gibs_models, &resources_->weapons_models})
	{
		ModelsGroupContent content;
		BuildModelsGroupContent(*models, resources_->palette, content);
		ASSERT_EQ(content.geometry.size(), models->size());
		for (size_t j = 0; j < models->size(); ++j)
		{
			const Model& model = (*models)[j];
			const ModelGeometry& g = content.geometry[j];
			ASSERT_EQ(g.vertex_count, model.vertices.size());
			ASSERT_EQ(g.index_count, model.regular_triangles_indices.size());
			for (uint32_t i = 0; i < g.index_count; ++i)
				ASSERT_EQ(content.buffers.indices[g.first_index + i], model.regular_triangles_indices[i]);
			for (uint32_t i = 0; i < g.transparent_index_count; ++i)
				ASSERT_EQ(content.buffers.indices[g.first_transparent_index + i], model.transparent_triangles_indices[i]);
			const size_t frame_vertices = size_t(g.animation_vertices_per_frame) * g.frame_count;
			ASSERT_EQ(frame_vertices, model.animations_vertices.size());
			for (size_t i = 0; i < frame_vertices; ++i)
				ASSERT_EQ(content.buffers.animation_vertices[g.first_animation_vertex + i].pos[2],
					model.animations_vertices[i].pos[2]);
			for (uint32_t i = 0; i < g.vertex_count; ++i)
			{
				const ModelVertexGL& v = content.buffers.vertices[g.first_vertex + i];
				ASSERT_LT(v.tex_id, content.layer_count);
				// Every vertex maps at or below row 16 of its layer; 15.99 allows for float
				// rounding.
				ASSERT_GE(v.tex_coord[1] * 2048.0f, 15.99f);
				ASSERT_EQ(v.vertex_id, model.vertices[i].vertex_id);
			}
		}
	}
}

TEST_F(SampleModelsTest, MonstersAndSkins)
{
	const std::vector<Model>& models = resources_->monsters_models;
	ASSERT_FALSE(models.empty());
	MonstersContent content;
	BuildMonstersContent(models, content);
	ASSERT_EQ(content.entries.size(), models.size());
	for (size_t m = 0; m < models.size(); ++m)
	{
		EXPECT_EQ(content.entries[m].body.vertex_count, models[m].vertices.size());
		// Gibs are compared up to c_monster_gibs_count or the model's submodel count, whichever is
		// smaller.
		for (uint32_t g = 0; g < c_monster_gibs_count && g < models[m].submodels.size(); ++g)
			EXPECT_EQ(content.entries[m].gibs[g].index_count, models[m].submodels[g].regular_triangles_indices.size());
	}

	const Model& player = models[0];
	const Palette& palette = resources_->palette;
	// Skin colours 11 and 12 must give exactly the pictures of 0 and 1.
	EXPECT_EQ(MakePlayerSkinRGBA(player, palette, 11), MakePlayerSkinRGBA(player, palette, 0));
	EXPECT_EQ(MakePlayerSkinRGBA(player, palette, 12), MakePlayerSkinRGBA(player, palette, 1));
	// Own texture: index 0 transparent; skins: index 255 transparent, 0 opaque.
	Model probe = player;
	probe.texture_data[0] = 0;
	probe.texture_data[1] = 255;
	const std::vector<uint8_t> own = MakeModelPictureRGBA(probe, palette, 0);
	const std::vector<uint8_t> skin = MakePlayerSkinRGBA(probe, palette, 3);
	// Byte 3 is texel 0's alpha and byte 7 is texel 1's.
	EXPECT_EQ(own[3], 0);
	EXPECT_EQ(own[7], 255);
	EXPECT_EQ(skin[3], 255);
	EXPECT_EQ(skin[7], 0);
	// Colour rows 224 to 239 move, others stay.
	probe.texture_data[2] = 230;
	probe.texture_data[3] = 100;
	const std::vector<uint8_t> shifted = MakePlayerSkinRGBA(probe, palette, 1);
	// Byte 8 is texel 2's red: colour 1 moves index 230 to palette entry 198, while index 100
	// keeps its entry.
	EXPECT_EQ(shifted[8], palette[(230 - 32) * 3]);
	EXPECT_EQ(shifted[12], palette[100 * 3]);
}

} // namespace
} // namespace Varkhold
