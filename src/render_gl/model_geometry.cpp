/*
 * Packs submodels into a group's shared vertex, animation and index lists, recording each model's
 * offsets in a ModelGeometry. It then uploads the packed lists to one PolygonBuffer with the
 * attribute layout of ModelVertexGL.
 */
#include "render_gl/model_geometry.h"

#include "ogl/polygon_buffer.h"

#include <GL/gl.h>

#include <cstddef>

namespace Varkhold
{

void AppendModelGeometry(ModelsBuffersData& data, const Submodel& model, ModelGeometry& out)
{
	// Offsets are taken before appending, so with 300 vertices already present the model's
	// first_vertex is 300.
	const uint32_t first_vertex = uint32_t(data.vertices.size());
	const uint32_t first_animation_vertex = uint32_t(data.animation_vertices.size());
	const uint32_t first_index = uint32_t(data.indices.size());

	data.vertices.reserve(data.vertices.size() + model.vertices.size());
	for (const ModelVertex& v : model.vertices)
	{
		// Value-initialisation leaves tex_id and the padding at 0; tex_id is not set from the
		// model here.
		ModelVertexGL g{};
		g.tex_coord[0] = v.tex_coord[0];
		g.tex_coord[1] = v.tex_coord[1];
		g.vertex_id = v.vertex_id;
		g.alpha_test_mask = v.alpha_test_mask;
		g.groups_mask = v.groups_mask;
		data.vertices.push_back(g);
	}
	data.animation_vertices.insert(
		data.animation_vertices.end(), model.animations_vertices.begin(), model.animations_vertices.end());
	// Regular indices come before transparent ones, which is why first_transparent_index is
	// first_index + index_count.
	data.indices.insert(data.indices.end(), model.regular_triangles_indices.begin(), model.regular_triangles_indices.end());
	data.indices.insert(
		data.indices.end(), model.transparent_triangles_indices.begin(), model.transparent_triangles_indices.end());

	out.frame_count = model.frames_count;
	out.animation_vertices_per_frame =
		model.frames_count == 0 ? 0 : uint32_t(model.animations_vertices.size() / model.frames_count);
	out.first_animation_vertex = first_animation_vertex;
	out.vertex_count = uint32_t(model.vertices.size());
	out.first_vertex = first_vertex;
	out.first_index = first_index;
	out.index_count = uint32_t(model.regular_triangles_indices.size());
	out.first_transparent_index = first_index + out.index_count;
	out.transparent_index_count = uint32_t(model.transparent_triangles_indices.size());
}

void SetupModelsPolygonBuffer(
	const std::vector<ModelVertexGL>& vertices, const std::vector<uint16_t>& indices, PolygonBuffer& buffer)
{
	// With no vertices nothing is uploaded; indices are optional.
	if (vertices.empty())
		return;
	buffer.VertexData(vertices.data(), unsigned(vertices.size() * sizeof(ModelVertexGL)), sizeof(ModelVertexGL));
	if (!indices.empty())
		buffer.IndexData(indices.data(), unsigned(indices.size() * sizeof(uint16_t)), GL_UNSIGNED_SHORT, GL_TRIANGLES);
	// Attribute locations: 0 vertex number, 2 texture layer and 4 groups mask as integers; 1
	// texture coordinates as floats; 3 the alpha test mask, normalised so that 255 reads as 1.0.
	buffer.VertexAttribPointer(1, 2, GL_FLOAT, false, offsetof(ModelVertexGL, tex_coord));
	buffer.VertexAttribPointerInt(0, 1, GL_UNSIGNED_SHORT, offsetof(ModelVertexGL, vertex_id));
	buffer.VertexAttribPointerInt(2, 1, GL_UNSIGNED_BYTE, offsetof(ModelVertexGL, tex_id));
	buffer.VertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, true, offsetof(ModelVertexGL, alpha_test_mask));
	buffer.VertexAttribPointerInt(4, 1, GL_UNSIGNED_BYTE, offsetof(ModelVertexGL, groups_mask));
}

} // namespace Varkhold
