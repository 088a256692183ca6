#pragma once

#include <cstdint>
#include <vector>

namespace Varkhold
{

// Model coordinates are int16 in 1/2048 of a map cell.
constexpr float c_model_coord_scale = 1.0f / 2048.0f;

struct ModelAnimation
{
	uint32_t id;
	uint32_t first_frame;
	uint32_t frames_count;
};

// One polygon corner.
struct ModelVertex
{
	float tex_coord[2]; // u, v in texture widths and heights
	uint16_t vertex_id; // index into one frame's vertices
	uint8_t alpha_test_mask; // 255 for alpha-tested polygons
	uint8_t groups_mask; // drawn when this AND the draw's groups mask is not 0
};

struct ModelAnimationVertex
{
	int16_t pos[3];
};

struct FrameBoundingBox
{
	float min[3];
	float max[3];
};

struct Submodel
{
	uint32_t frames_count = 0;
	std::vector<ModelAnimation> animations;
	std::vector<ModelVertex> vertices;
	std::vector<ModelAnimationVertex> animations_vertices; // frames_count * vertex count, frame after frame
	std::vector<uint16_t> regular_triangles_indices; // into vertices, three per triangle
	std::vector<uint16_t> transparent_triangles_indices;
	std::vector<FrameBoundingBox> frames_bounding_boxes;
	std::vector<std::vector<uint8_t>> sounds; // monster models only
	float z_min = 0.0f;
	float z_max = 0.0f;
};

struct Model : Submodel
{
	uint32_t texture_width = 0; // always 64 when loaded
	uint32_t texture_height = 0;
	std::vector<uint8_t> texture_data;
	std::vector<Submodel> submodels; // monster gibs, sharing the model's texture
};

} // namespace Varkhold
