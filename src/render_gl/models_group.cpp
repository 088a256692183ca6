/*
 * Packs the pictures of a group of models into a stack of 64-wide, 2048-tall RGBA layers and
 * rewrites the models' texture coordinates to point at their slots. BuildModelsGroupContent
 * collects the texture heights, and PlaceModelsPictures gives each picture a layer and a row. It
 * does so by repeatedly taking the unplaced picture that leaves the least room below the current
 * row. Each picture is then converted through the palette into the shared texel array. Its model's
 * geometry is appended with u scaled by width over 64, v scaled and shifted to its row, and the
 * layer stored as tex_id.
 */
#include "render_gl/models_group.h"

#include "common/log.h"

#include <algorithm>

namespace Varkhold
{

namespace
{

constexpr uint32_t c_none = 0xFFFFFFFF;

// Returns the unplaced index whose height leaves the smallest rest below row y, the earliest on
// ties. If none fits, it returns the first unplaced index, which the caller then starts on a new
// layer. Example: at y = 16, heights 1000, 2000 and 500 leave rests 1032, 32 and 1532, so index 1
// is chosen.
uint32_t FindBestFit(std::span<const uint32_t> heights, const std::vector<bool>& placed, uint32_t y)
{
	uint32_t best = c_none, best_rest = c_models_layer_height;
	uint32_t first_free = c_none;
	for (uint32_t j = 0; j < heights.size(); ++j)
	{
		if (placed[j])
			continue;
		if (first_free == c_none)
			first_free = j;
		// A picture that does not fit wraps around to a huge rest and is never chosen.
		const uint32_t rest = c_models_layer_height - y - heights[j];
		if (rest < best_rest)
			best_rest = rest, best = j;
	}
	return best != c_none ? best : first_free;
}

void CopyPicture(const Model& model, const Palette& palette, const ModelPicturePlace& place, std::vector<uint8_t>& texels)
{
	uint32_t height = model.texture_height;
	// Clamping keeps a tall picture from writing past the end of its own layer into the next one.
	if (height > c_models_layer_height)
	{
		Log::Info("Model texture height is too big: ", height);
		height = c_models_layer_height;
	}
	const uint32_t width = model.texture_width;
	const uint32_t columns = std::min(width, c_models_layer_width);
	// A picture shorter in data than its size copies only the rows it has.
	const uint32_t data_rows = width == 0 ? 0 : uint32_t(std::min<size_t>(model.texture_data.size() / width, height));
	// Rows are also cut to what is left of the layer below place.y, and columns beyond 64 are
	// never copied.
	const uint32_t rows = std::min(data_rows, place.y < c_models_layer_height ? c_models_layer_height - place.y : 0u);
	const size_t layer_offset = size_t(place.layer) * c_models_layer_width * c_models_layer_height;
	for (uint32_t i = 0; i < rows; ++i)
		for (uint32_t k = 0; k < columns; ++k)
		{
			const uint8_t index = model.texture_data[size_t(i) * width + k];
			uint8_t* const texel = &texels[(layer_offset + size_t(place.y + i) * c_models_layer_width + k) * 4];
			texel[0] = palette[index * 3];
			texel[1] = palette[index * 3 + 1];
			texel[2] = palette[index * 3 + 2];
			texel[3] = index == 0 ? 0 : 255;
		}
}

} // namespace

std::vector<ModelPicturePlace> PlaceModelsPictures(std::span<const uint32_t> heights, uint32_t& out_layer_count)
{
	std::vector<ModelPicturePlace> places(heights.size());
	std::vector<bool> placed(heights.size(), false);
	uint32_t layer = 0;
	// 64-bit so that y + h cannot wrap; starting at the gap leaves empty rows above the first
	// picture of each layer.
	uint64_t y = c_models_picture_gap;
	for (size_t n = 0; n < heights.size(); ++n)
	{
		const uint32_t j = FindBestFit(heights, placed, uint32_t(std::min<uint64_t>(y, c_none)));
		const uint64_t h = heights[j];
		// A picture that is taller than a whole layer still gets a fresh layer at the gap row, and
		// CopyPicture cuts it.
		if (y + h > c_models_layer_height)
		{
			++layer;
			y = c_models_picture_gap;
		}
		places[j] = {layer, uint32_t(y)};
		placed[j] = true;
		y += h + c_models_picture_gap;
	}
	// No pictures means no layers, and no texels are allocated.
	out_layer_count = heights.empty() ? 0 : layer + 1;
	return places;
}

void BuildModelsGroupContent(const std::vector<Model>& models, const Palette& palette, ModelsGroupContent& out)
{
	out = ModelsGroupContent{};
	out.geometry.resize(models.size());
	std::vector<uint32_t> heights(models.size());
	for (size_t j = 0; j < models.size(); ++j)
		heights[j] = models[j].texture_height;
	const std::vector<ModelPicturePlace> places = PlaceModelsPictures(heights, out.layer_count);
	// Zero-filled, so gaps and unused rows are transparent black.
	out.texels.assign(size_t(out.layer_count) * c_models_layer_width * c_models_layer_height * 4, 0);

	for (size_t j = 0; j < models.size(); ++j)
	{
		const Model& model = models[j];
		CopyPicture(model, palette, places[j], out.texels);
		// Only the vertices this model appends are rewritten, starting from this index.
		const size_t first = out.buffers.vertices.size();
		AppendModelGeometry(out.buffers, model, out.geometry[j]);
		const float u_scale = float(model.texture_width) / float(c_models_layer_width);
		const float v_scale = float(model.texture_height) / float(c_models_layer_height);
		const float v_shift = float(places[j].y) / float(c_models_layer_height);
		for (size_t i = first; i < out.buffers.vertices.size(); ++i)
		{
			ModelVertexGL& v = out.buffers.vertices[i];
			v.tex_coord[0] *= u_scale;
			// Example: a 256-row picture at y = 512 maps v from 0..1 onto 0.25..0.375 of the
			// layer.
			v.tex_coord[1] = v.tex_coord[1] * v_scale + v_shift;
			// Layers past 255 cannot be told apart in the 8-bit id and all read as 255.
			v.tex_id = uint8_t(std::min(places[j].layer, 255u));
		}
	}
}

} // namespace Varkhold
