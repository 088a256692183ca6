#pragma once

#include "ogl/texture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Varkhold
{

// The screen's size; when the screen is bound, also the current viewport's. No OpenGL call.
void SetScreenFramebufferSize(int width, int height);
void BindScreenFramebuffer();
unsigned GetCurrentViewportWidth();
unsigned GetCurrentViewportHeight();

// Renders into textures: colour attachment i is texture i, plus an optional depth texture.
class Framebuffer
{
public:
	// The most colour attachments one framebuffer takes; further formats are dropped.
	static constexpr size_t c_max_color_attachments = 32;

	Framebuffer() = default;
	Framebuffer(const std::vector<PixelFormat>& color_formats, PixelFormat depth_format, unsigned width, unsigned height);
	~Framebuffer();
	Framebuffer(const Framebuffer&) = delete;
	Framebuffer& operator=(const Framebuffer&) = delete;
	Framebuffer(Framebuffer&& other) noexcept;
	Framebuffer& operator=(Framebuffer&& other) noexcept;

	void Bind();
	void Destroy();

	std::vector<Texture>& GetTextures() { return textures_; }
	const std::vector<Texture>& GetTextures() const { return textures_; }
	Texture& GetDepthTexture() { return depth_texture_; }
	const Texture& GetDepthTexture() const { return depth_texture_; }
	unsigned Width() const { return width_; }
	unsigned Height() const { return height_; }
	bool IsEmpty() const { return id_ == 0; }

private:
	uint32_t id_ = 0;
	uint32_t width_ = 0;
	uint32_t height_ = 0;
	std::vector<Texture> textures_;
	Texture depth_texture_;
};

} // namespace Varkhold
