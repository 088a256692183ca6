#pragma once

#include "ogl/polygon_buffer.h"
#include "render_gl/animations_storage.h"
#include "render_gl/model_geometry.h"
#include "resources/model.h"
#include "resources/palette.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Varkhold
{

// Models of one kind drawn from shared buffers: one vertex and index buffer,
// one animation store and one texture array (its name is kept by the drawer).
struct ModelsGroup
{
	std::vector<ModelGeometry> geometry; // one per model, in the models' order
	PolygonBuffer polygon_buffer;
	AnimationsStorage animations_storage;
};

constexpr uint32_t c_models_layer_width = 64;
constexpr uint32_t c_models_layer_height = 2048;
constexpr uint32_t c_models_picture_gap = 16; // rows kept apart so that mips of neighbours do not mix

struct ModelPicturePlace
{
	uint32_t layer = 0;
	uint32_t y = 0;
};

// Stacks pictures of the given heights into 64 x 2048 layers, best fit first.
std::vector<ModelPicturePlace> PlaceModelsPictures(std::span<const uint32_t> heights, uint32_t& out_layer_count);

// Everything a group is made of before it goes to OpenGL.
struct ModelsGroupContent
{
	std::vector<ModelGeometry> geometry;
	ModelsBuffersData buffers;
	std::vector<uint8_t> texels; // layer_count layers of 64 x 2048 RGBA
	uint32_t layer_count = 0;
};

void BuildModelsGroupContent(const std::vector<Model>& models, const Palette& palette, ModelsGroupContent& out);

} // namespace Varkhold
