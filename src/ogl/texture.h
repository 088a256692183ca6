/*
 * Declares the filtration, wrap and compare enums, their mappings to OpenGL values, and the
 * move-only 2D texture owner that caches its sampling parameters.
 */
#pragma once

#include "ogl/pixel_format.h"

#include <cstdint>

namespace Varkhold
{

// Values start at 1 and carry no GL meaning of their own; GetGLFiltration converts them.
enum class TextureFiltration : uint32_t
{
	Nearest = 1,
	Linear,
	NearestMipmapNearest,
	NearestMipmapLinear,
	LinearMipmapNearest,
	LinearMipmapLinear,
};

enum class TextureWrapMode : uint32_t
{
	ClampToEdge = 1,
	Repeat,
};

enum class TextureCompareMode : uint32_t
{
	None = 1,
	Less,
	Greater,
	Equal,
};

GLenum GetGLFiltration(TextureFiltration filtration);
GLenum GetGLWrapMode(TextureWrapMode mode);

// A 2D texture. Parameter setters act on the texture bound to GL_TEXTURE_2D (the
// constructor leaves it bound) and call OpenGL only when the value changes.
class Texture
{
public:
	// Marks a texture not generated; default-constructed and moved-from textures hold it, and
	// IsEmpty tests for it.
	static constexpr uint32_t c_none = 0xFFFFFFFF;

	Texture() = default;
	// Null data allocates level 0 uninitialised.
	Texture(PixelFormat format, unsigned width, unsigned height, const void* data = nullptr);
	~Texture();
	Texture(const Texture&) = delete;
	Texture& operator=(const Texture&) = delete;
	Texture(Texture&& other) noexcept;
	Texture& operator=(Texture&& other) noexcept;

	void Upload(const void* data);
	void SetWrapMode(TextureWrapMode mode);
	void SetFiltration(TextureFiltration min, TextureFiltration mag);
	void SetCompareMode(TextureCompareMode mode);
	void BuildMips();
	void Bind(unsigned unit = 0) const;

	bool IsEmpty() const { return id_ == c_none; }
	unsigned Width() const { return width_; }
	unsigned Height() const { return height_; }
	bool IsDepthTexture() const { return IsDepthFormat(format_); }
	PixelFormat Format() const { return format_; }
	uint32_t Id() const { return id_; }

private:
	void Free();

	uint32_t id_ = c_none;
	PixelFormat format_ = PixelFormat::Unknown;
	// The cached values start at OpenGL's defaults for a new texture (repeat wrapping, no
	// comparison, NearestMipmapLinear minification, Linear magnification), so a setter asked for a
	// default value makes no call.
	TextureWrapMode wrap_mode_ = TextureWrapMode::Repeat;
	TextureCompareMode compare_mode_ = TextureCompareMode::None;
	TextureFiltration min_filtration_ = TextureFiltration::NearestMipmapLinear;
	TextureFiltration mag_filtration_ = TextureFiltration::Linear;
	uint32_t width_ = 0;
	uint32_t height_ = 0;
};

} // namespace Varkhold
