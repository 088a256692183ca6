/*
 * Implements the 2D texture wrapper and the mappings of filtration and wrap mode to OpenGL values.
 * The constructor generates, binds and fills the texture. The setters compare against cached
 * values and act on whatever texture is bound to GL_TEXTURE_2D on the active unit, so a texture
 * must be bound before its setters run.
 */
#include "ogl/texture.h"

#include "ogl/gl_functions.h"

#include <utility>

namespace Varkhold
{

GLenum GetGLFiltration(TextureFiltration filtration)
{
	switch (filtration)
	{
	case TextureFiltration::Nearest:
		return GL_NEAREST;
	case TextureFiltration::Linear:
		return GL_LINEAR;
	case TextureFiltration::NearestMipmapNearest:
		return GL_NEAREST_MIPMAP_NEAREST;
	case TextureFiltration::NearestMipmapLinear:
		return GL_NEAREST_MIPMAP_LINEAR;
	case TextureFiltration::LinearMipmapNearest:
		return GL_LINEAR_MIPMAP_NEAREST;
	case TextureFiltration::LinearMipmapLinear:
		return GL_LINEAR_MIPMAP_LINEAR;
	}
	// Both mappings give 0 for a value outside their enum.
	return 0;
}

GLenum GetGLWrapMode(TextureWrapMode mode)
{
	switch (mode)
	{
	case TextureWrapMode::ClampToEdge:
		return GL_CLAMP_TO_EDGE;
	case TextureWrapMode::Repeat:
		return GL_REPEAT;
	}
	return 0;
}

Texture::Texture(PixelFormat format, unsigned width, unsigned height, const void* data)
	: format_(format)
	, width_(width)
	, height_(height)
{
	GLuint id = 0;
	glGenTextures(1, &id);
	id_ = id;
	// Leaves the texture bound on the active unit, which Upload and any setter called right after
	// construction rely on.
	glBindTexture(GL_TEXTURE_2D, id_);
	Upload(data);
}

Texture::~Texture()
{
	Free();
}

Texture::Texture(Texture&& other) noexcept
{
	*this = std::move(other);
}

Texture& Texture::operator=(Texture&& other) noexcept
{
	if (this == &other)
		return *this;
	Free();
	// The source gets the default cached values and c_none, so its destructor deletes nothing.
	id_ = std::exchange(other.id_, c_none);
	format_ = std::exchange(other.format_, PixelFormat::Unknown);
	wrap_mode_ = std::exchange(other.wrap_mode_, TextureWrapMode::Repeat);
	compare_mode_ = std::exchange(other.compare_mode_, TextureCompareMode::None);
	min_filtration_ = std::exchange(other.min_filtration_, TextureFiltration::NearestMipmapLinear);
	mag_filtration_ = std::exchange(other.mag_filtration_, TextureFiltration::Linear);
	width_ = std::exchange(other.width_, 0u);
	height_ = std::exchange(other.height_, 0u);
	return *this;
}

void Texture::Free()
{
	if (id_ == c_none)
		return;
	const GLuint id = id_;
	glDeleteTextures(1, &id);
	id_ = c_none;
}

// Re-specifies level 0 of the bound texture with the stored format and size, taking the three GL
// values from the pixel format table.
void Texture::Upload(const void* data)
{
	glTexImage2D(
		GL_TEXTURE_2D, 0, GLint(GetGLInternalFormat(format_)), GLsizei(width_), GLsizei(height_), 0,
		GetGLFormat(format_), GetGLType(format_), data);
}

void Texture::SetWrapMode(TextureWrapMode mode)
{
	if (mode == wrap_mode_)
		return;
	wrap_mode_ = mode;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(GetGLWrapMode(mode)));
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(GetGLWrapMode(mode)));
}

void Texture::SetFiltration(TextureFiltration min, TextureFiltration mag)
{
	if (min != min_filtration_)
	{
		min_filtration_ = min;
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(GetGLFiltration(min)));
	}
	if (mag != mag_filtration_)
	{
		mag_filtration_ = mag;
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(GetGLFiltration(mag)));
	}
}

void Texture::SetCompareMode(TextureCompareMode mode)
{
	if (mode == compare_mode_)
		return;
	compare_mode_ = mode;
	if (mode == TextureCompareMode::None)
	{
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
		return;
	}
	// Less is the fallback, so Less itself and any value not matched below compare with GL_LESS,
	// while Greater and Equal pick their own functions.
	GLenum func = GL_LESS;
	if (mode == TextureCompareMode::Greater)
		func = GL_GREATER;
	else if (mode == TextureCompareMode::Equal)
		func = GL_EQUAL;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GLint(func));
}

// Builds the mip chain of the bound texture from level 0. With the default NearestMipmapLinear min
// filtration, OpenGL needs these levels, or a non-mip filtration, before the texture can be
// sampled.
void Texture::BuildMips()
{
	glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture::Bind(unsigned unit) const
{
	// Leaves unit as the active texture unit, so later setters act on the texture bound there.
	glActiveTexture(GL_TEXTURE0 + unit);
	glBindTexture(GL_TEXTURE_2D, id_);
}

} // namespace Varkhold
