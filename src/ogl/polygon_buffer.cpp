/*
 * Wraps a vertex array object together with the vertex and index buffers it records, and draws
 * them. The uploads create the vertex array and buffers lazily, and attribute setup needs a vertex
 * buffer that is already filled. Draw derives vertex or index counts from the byte sizes kept at
 * upload. Every id starts at c_none and returns to it, and Free and the move operations rely on
 * this to delete each object once.
 */
#include "ogl/polygon_buffer.h"

#include "ogl/gl_functions.h"

#include <utility>

namespace Varkhold
{

PolygonBuffer::~PolygonBuffer()
{
	Free();
}

PolygonBuffer::PolygonBuffer(PolygonBuffer&& other) noexcept
{
	*this = std::move(other);
}

// Releases this object's own GL objects before taking the other's, then leaves the other in the
// default state so its destructor deletes nothing. The move constructor reaches here with default
// members, so its Free call has nothing to delete.
PolygonBuffer& PolygonBuffer::operator=(PolygonBuffer&& other) noexcept
{
	if (this == &other)
		return *this;
	Free();
	vertex_data_size_ = std::exchange(other.vertex_data_size_, 0u);
	vertex_size_ = std::exchange(other.vertex_size_, 0u);
	index_type_ = std::exchange(other.index_type_, uint32_t(GL_UNSIGNED_SHORT));
	index_data_size_ = std::exchange(other.index_data_size_, 0u);
	primitive_type_ = std::exchange(other.primitive_type_, uint32_t(GL_POINTS));
	vertex_buffer_id_ = std::exchange(other.vertex_buffer_id_, c_none);
	index_buffer_id_ = std::exchange(other.index_buffer_id_, c_none);
	vertex_array_id_ = std::exchange(other.vertex_array_id_, c_none);
	return *this;
}

void PolygonBuffer::Free()
{
	for (uint32_t* buffer : {&vertex_buffer_id_, &index_buffer_id_})
	{
		if (*buffer != c_none)
		{
			const GLuint id = *buffer;
			glDeleteBuffers(1, &id);
		}
		*buffer = c_none;
	}
	if (vertex_array_id_ != c_none)
	{
		const GLuint id = vertex_array_id_;
		glDeleteVertexArrays(1, &id);
	}
	vertex_array_id_ = c_none;
	vertex_data_size_ = 0;
	vertex_size_ = 0;
	index_data_size_ = 0;
	primitive_type_ = GL_POINTS;
}

void PolygonBuffer::EnsureVertexArray()
{
	if (vertex_array_id_ != c_none)
		return;
	GLuint id = 0;
	glGenVertexArrays(1, &id);
	vertex_array_id_ = id;
}

void PolygonBuffer::BindVertexBuffer() const
{
	glBindVertexArray(vertex_array_id_);
	glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_id_);
}

// size is the byte count of data and vertex_size the stride of one vertex in bytes; both are kept
// for Draw and the attribute pointers. Each call replaces the whole store but keeps the buffer id.
void PolygonBuffer::VertexData(const void* data, unsigned size, unsigned vertex_size)
{
	EnsureVertexArray();
	if (vertex_buffer_id_ == c_none)
	{
		GLuint id = 0;
		glGenBuffers(1, &id);
		vertex_buffer_id_ = id;
	}
	BindVertexBuffer();
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), data, GL_STATIC_DRAW);
	vertex_data_size_ = size;
	vertex_size_ = vertex_size;
}

// Only updates a store made by VertexData; offset and size are in bytes, and OpenGL rejects a
// range that runs past the size given there.
void PolygonBuffer::VertexSubData(const void* data, unsigned size, unsigned offset)
{
	if (!HasVertexData())
		return;
	BindVertexBuffer();
	glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
}

void PolygonBuffer::IndexData(const void* data, unsigned size, GLenum index_type, GLenum primitive_type)
{
	EnsureVertexArray();
	if (index_buffer_id_ == c_none)
	{
		GLuint id = 0;
		glGenBuffers(1, &id);
		index_buffer_id_ = id;
	}
	// The element array binding is part of the vertex array's state, so binding the vertex array
	// first makes it keep this index buffer.
	glBindVertexArray(vertex_array_id_);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_id_);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size), data, GL_STATIC_DRAW);
	index_data_size_ = size;
	index_type_ = index_type;
	primitive_type_ = primitive_type;
}

void PolygonBuffer::IndexSubData(const void* data, unsigned size, unsigned offset)
{
	if (index_buffer_id_ == c_none || vertex_array_id_ == c_none)
		return;
	glBindVertexArray(vertex_array_id_);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_id_);
	glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
}

// offset is the attribute's byte offset inside one vertex and the stride is the vertex size from
// VertexData, so that call must come first or nothing is set up. The vertex array records the
// buffer bound here as this attribute's source.
void PolygonBuffer::VertexAttribPointer(unsigned index, unsigned components, GLenum type, bool normalized, unsigned offset)
{
	if (!HasVertexData())
		return;
	BindVertexBuffer();
	glEnableVertexAttribArray(index);
	glVertexAttribPointer(
		index, GLint(components), type, normalized ? GL_TRUE : GL_FALSE, GLsizei(vertex_size_),
		reinterpret_cast<const void*>(uintptr_t(offset)));
}

// Integer variant: the values reach the shader as integers instead of being converted to float.
void PolygonBuffer::VertexAttribPointerInt(unsigned index, unsigned components, GLenum type, unsigned offset)
{
	if (!HasVertexData())
		return;
	BindVertexBuffer();
	glEnableVertexAttribArray(index);
	glVertexAttribIPointer(
		index, GLint(components), type, GLsizei(vertex_size_), reinterpret_cast<const void*>(uintptr_t(offset)));
}

void PolygonBuffer::Bind() const
{
	if (vertex_array_id_ != c_none)
		glBindVertexArray(vertex_array_id_);
}

void PolygonBuffer::Draw() const
{
	Bind();
	// The vertex array stays bound even when Draw returns early here.
	if (vertex_buffer_id_ == c_none)
		return;
	if (index_buffer_id_ == c_none)
	{
		// A vertex size of 0 would divide by zero: such a buffer has nothing to draw.
		if (vertex_size_ != 0)
			glDrawArrays(primitive_type_, 0, GLsizei(vertex_data_size_ / vertex_size_));
		return;
	}
	// Counts come from byte sizes: 36 bytes of GL_UNSIGNED_SHORT indices give 18 indices and 36
	// bytes of GL_UNSIGNED_INT give 9; any other index type is counted at 2 bytes.
	const unsigned index_size = index_type_ == GL_UNSIGNED_INT ? 4 : 2;
	glDrawElements(primitive_type_, GLsizei(index_data_size_ / index_size), index_type_, nullptr);
}

} // namespace Varkhold
