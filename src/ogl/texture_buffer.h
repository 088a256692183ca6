/*
 * Declares the move-only owner of a buffer object and of the texture that exposes it to shaders,
 * bound per texture unit.
 */
#pragma once

#include "ogl/pixel_format.h"

#include <cstdint>

namespace Varkhold
{

// A buffer texture: a buffer object read by shaders through texelFetch.
class TextureBuffer
{
public:
	static constexpr uint32_t c_none = 0xFFFFFFFF;

	TextureBuffer() = default;
	TextureBuffer(PixelFormat format, unsigned size_bytes, const void* data);
	~TextureBuffer();
	TextureBuffer(const TextureBuffer&) = delete;
	TextureBuffer& operator=(const TextureBuffer&) = delete;
	TextureBuffer(TextureBuffer&& other) noexcept;
	TextureBuffer& operator=(TextureBuffer&& other) noexcept;

	void Bind(unsigned unit) const;
	bool IsEmpty() const { return texture_id_ == c_none; }

private:
	void Free();

	// Both ids are c_none together in an empty object; IsEmpty checks only the texture id.
	uint32_t texture_id_ = c_none;
	uint32_t buffer_id_ = c_none;
};

} // namespace Varkhold
