/*
 * Creates and owns a buffer texture: a buffer object that holds the data and a texture object that
 * reads it with a format taken from the pixel format table. Free deletes both objects together,
 * and moves hand over both ids.
 */
#include "ogl/texture_buffer.h"

#include "ogl/gl_functions.h"

#include <utility>

namespace Varkhold
{

TextureBuffer::TextureBuffer(PixelFormat format, unsigned size_bytes, const void* data)
{
	GLuint buffer = 0;
	glGenBuffers(1, &buffer);
	buffer_id_ = buffer;
	glBindBuffer(GL_TEXTURE_BUFFER, buffer_id_);
	glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(size_bytes), data, GL_STATIC_DRAW);

	GLuint texture = 0;
	glGenTextures(1, &texture);
	texture_id_ = texture;
	glBindTexture(GL_TEXTURE_BUFFER, texture_id_);
	// Attaches the whole buffer under the format's internal format, so size_bytes should be a
	// whole number of texels, 8 bytes each for RGBA16I.
	glTexBuffer(GL_TEXTURE_BUFFER, GetGLInternalFormat(format), buffer_id_);
}

TextureBuffer::~TextureBuffer()
{
	Free();
}

TextureBuffer::TextureBuffer(TextureBuffer&& other) noexcept
{
	*this = std::move(other);
}

TextureBuffer& TextureBuffer::operator=(TextureBuffer&& other) noexcept
{
	if (this == &other)
		return *this;
	Free();
	texture_id_ = std::exchange(other.texture_id_, c_none);
	buffer_id_ = std::exchange(other.buffer_id_, c_none);
	return *this;
}

void TextureBuffer::Free()
{
	if (texture_id_ != c_none)
	{
		const GLuint id = texture_id_;
		glDeleteTextures(1, &id);
		texture_id_ = c_none;
	}
	if (buffer_id_ != c_none)
	{
		const GLuint id = buffer_id_;
		glDeleteBuffers(1, &id);
		buffer_id_ = c_none;
	}
}

void TextureBuffer::Bind(unsigned unit) const
{
	glActiveTexture(GL_TEXTURE0 + unit);
	glBindTexture(GL_TEXTURE_BUFFER, texture_id_);
}

} // namespace Varkhold
