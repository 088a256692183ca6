#pragma once

#include "resources/model.h"

#include <cstdint>
#include <vector>

namespace Varkhold
{

class PolygonBuffer;

// Where one model lies inside its group's shared buffers. Indices stay
// relative to the model's own vertices; draws add the first vertex as base.
struct ModelGeometry
{
	uint32_t frame_count = 0;
	uint32_t animation_vertices_per_frame = 0;
	uint32_t first_animation_vertex = 0;
	uint32_t vertex_count = 0;
	uint32_t first_vertex = 0;
	uint32_t first_index = 0;
	uint32_t index_count = 0;
	uint32_t first_transparent_index = 0;
	uint32_t transparent_index_count = 0;
};

// A model vertex as the group buffers hold it: 16 bytes, with the texture
// array layer after the vertex number.
struct ModelVertexGL
{
	float tex_coord[2];
	uint16_t vertex_id;
	uint8_t tex_id;
	uint8_t alpha_test_mask;
	uint8_t groups_mask; // compared with the draw's enabled groups mask
	uint8_t unused[3];
};
static_assert(sizeof(ModelVertexGL) == 16);

// The growing lists that a group's models are appended to.
struct ModelsBuffersData
{
	std::vector<ModelVertexGL> vertices;
	std::vector<ModelAnimationVertex> animation_vertices;
	std::vector<uint16_t> indices;
};

// Appends the model's vertices, animation vertices, regular and then
// transparent indices, and describes where they went.
void AppendModelGeometry(ModelsBuffersData& data, const Submodel& model, ModelGeometry& out);

// Uploads 16-byte model vertices and uint16 indices with the models' attributes.
void SetupModelsPolygonBuffer(
	const std::vector<ModelVertexGL>& vertices, const std::vector<uint16_t>& indices, PolygonBuffer& buffer);

} // namespace Varkhold
