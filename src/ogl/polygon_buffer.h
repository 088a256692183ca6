/*
 * Declares a movable, non-copyable owner of one vertex array with a vertex buffer and an optional
 * index buffer. Fill it with VertexData and IndexData, describe the attributes, then call Draw.
 */
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace Varkhold
{

// A vertex array object with its vertex buffer and optional index buffer.
class PolygonBuffer
{
public:
	// Marks an object not generated yet; all three ids start here, and Free returns them to it.
	static constexpr uint32_t c_none = 0xFFFFFFFF;

	PolygonBuffer() = default;
	~PolygonBuffer();
	PolygonBuffer(const PolygonBuffer&) = delete;
	PolygonBuffer& operator=(const PolygonBuffer&) = delete;
	PolygonBuffer(PolygonBuffer&& other) noexcept;
	PolygonBuffer& operator=(PolygonBuffer&& other) noexcept;

	void VertexData(const void* data, unsigned size, unsigned vertex_size);
	void VertexSubData(const void* data, unsigned size, unsigned offset);
	void IndexData(const void* data, unsigned size, GLenum index_type, GLenum primitive_type);
	void IndexSubData(const void* data, unsigned size, unsigned offset);
	void SetPrimitiveType(GLenum primitive_type) { primitive_type_ = primitive_type; }

	void VertexAttribPointer(unsigned index, unsigned components, GLenum type, bool normalized, unsigned offset);
	void VertexAttribPointerInt(unsigned index, unsigned components, GLenum type, unsigned offset);

	void Bind() const;
	void Draw() const;

private:
	void Free();
	void EnsureVertexArray();
	bool HasVertexData() const { return vertex_array_id_ != c_none && vertex_buffer_id_ != c_none; }
	void BindVertexBuffer() const;

	// Sizes here are in bytes: vertex_data_size_ and index_data_size_ for the whole stores, and
	// vertex_size_ for one vertex, which is also the attribute stride.
	uint32_t vertex_data_size_ = 0;
	uint32_t vertex_size_ = 0;
	uint32_t index_type_ = GL_UNSIGNED_SHORT;
	uint32_t index_data_size_ = 0;
	uint32_t primitive_type_ = GL_POINTS;
	uint32_t vertex_buffer_id_ = c_none;
	uint32_t index_buffer_id_ = c_none;
	uint32_t vertex_array_id_ = c_none;
};

} // namespace Varkhold
