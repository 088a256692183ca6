/*
 * Maps each PixelFormat to the internal format, client format and client type that OpenGL texture
 * uploads and buffer textures need, by indexing a table laid out in enum order. The three getters
 * share one bounds-checked lookup. Depth detection uses the enum's ordering instead of the table.
 */
#include "ogl/pixel_format.h"

#include <GL/glext.h>

#include <array>
#include <cstddef>

namespace Varkhold
{

namespace
{

// One table row: internal_format is how OpenGL stores the texels, while format and type describe
// the client data handed to an upload.
struct FormatTriple
{
	GLenum internal_format;
	GLenum format;
	GLenum type;
};

// The 16-bit float formats take their data as 32-bit floats.
constexpr std::array<FormatTriple, 41> c_formats{{
	{0, 0, 0},
	{GL_R8, GL_RED, GL_UNSIGNED_BYTE},
	{GL_R8_SNORM, GL_RED, GL_BYTE},
	{GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
	{GL_R8I, GL_RED_INTEGER, GL_BYTE},
	{GL_R16, GL_RED, GL_UNSIGNED_SHORT},
	{GL_R16_SNORM, GL_RED, GL_SHORT},
	{GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
	{GL_R16I, GL_RED_INTEGER, GL_SHORT},
	{GL_R16F, GL_RED, GL_FLOAT},
	{GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
	{GL_R32I, GL_RED_INTEGER, GL_INT},
	{GL_R32F, GL_RED, GL_FLOAT},
	{GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
	{GL_RG8_SNORM, GL_RG, GL_BYTE},
	{GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
	{GL_RG8I, GL_RG_INTEGER, GL_BYTE},
	{GL_RG16, GL_RG, GL_UNSIGNED_SHORT},
	{GL_RG16_SNORM, GL_RG, GL_SHORT},
	{GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
	{GL_RG16I, GL_RG_INTEGER, GL_SHORT},
	{GL_RG16F, GL_RG, GL_FLOAT},
	{GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
	{GL_RG32I, GL_RG_INTEGER, GL_INT},
	{GL_RG32F, GL_RG, GL_FLOAT},
	{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
	{GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
	{GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
	{GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
	{GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
	{GL_RGBA16_SNORM, GL_RGBA, GL_SHORT},
	{GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
	{GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
	{GL_RGBA16F, GL_RGBA, GL_FLOAT},
	{GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
	{GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
	{GL_RGBA32F, GL_RGBA, GL_FLOAT},
	{GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
	{GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
	{GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
	{GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
}};

// Row i belongs to enum value i, so the rows must stay in enum order and number 41: Unknown, 12
// each for R, RG and RGBA, then 4 depth formats. RG16F, value 21, reads row 21. A cast value of 41
// or more gets the all-zero row, the same as Unknown.
FormatTriple Lookup(PixelFormat format)
{
	const size_t index = size_t(format);
	return index < c_formats.size() ? c_formats[index] : FormatTriple{0, 0, 0};
}

} // namespace

GLenum GetGLInternalFormat(PixelFormat format)
{
	return Lookup(format).internal_format;
}

GLenum GetGLFormat(PixelFormat format)
{
	return Lookup(format).format;
}

GLenum GetGLType(PixelFormat format)
{
	return Lookup(format).type;
}

bool IsDepthFormat(PixelFormat format)
{
	// Relies on the four depth formats being the last, contiguous enum values, from Depth16
	// through Depth24Stencil8; a format added between or after them changes this range.
	return format >= PixelFormat::Depth16 && format <= PixelFormat::Depth24Stencil8;
}

} // namespace Varkhold
