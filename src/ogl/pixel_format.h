#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace Varkhold
{

enum class PixelFormat : uint32_t
{
	Unknown,
	R8, R8S, R8UI, R8I, R16, R16S, R16UI, R16I, R16F, R32UI, R32I, R32F,
	RG8, RG8S, RG8UI, RG8I, RG16, RG16S, RG16UI, RG16I, RG16F, RG32UI, RG32I, RG32F,
	RGBA8, RGBA8S, RGBA8UI, RGBA8I, RGBA16, RGBA16S, RGBA16UI, RGBA16I, RGBA16F, RGBA32UI, RGBA32I, RGBA32F,
	Depth16, Depth32, Depth32F, Depth24Stencil8,
};

// The upload triple of a format; 0 for a value outside the list.
GLenum GetGLInternalFormat(PixelFormat format);
GLenum GetGLFormat(PixelFormat format);
GLenum GetGLType(PixelFormat format);
bool IsDepthFormat(PixelFormat format);

} // namespace Varkhold
