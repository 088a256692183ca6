/*
 * Keeps one file-wide record of the bound framebuffer and the viewport size, so callers read the
 * viewport without querying OpenGL. Bind, BindScreenFramebuffer and Destroy update that record
 * alongside their OpenGL calls. A Framebuffer is move-only and owns one framebuffer object with
 * same-sized colour textures and an optional depth texture.
 */
#include "ogl/framebuffer.h"

#include "common/log.h"
#include "ogl/gl_functions.h"

#include <algorithm>
#include <utility>

namespace Varkhold
{

namespace
{

struct FramebufferState
{
	uint32_t current = 0; // 0 is the screen
	unsigned screen_width = 0;
	unsigned screen_height = 0;
	unsigned viewport_width = 0;
	unsigned viewport_height = 0;
};

FramebufferState g_state;

Texture MakeAttachmentTexture(PixelFormat format, unsigned width, unsigned height)
{
	Texture texture(format, width, height);
	texture.SetFiltration(TextureFiltration::Nearest, TextureFiltration::Nearest);
	texture.SetWrapMode(TextureWrapMode::ClampToEdge);
	return texture;
}

} // namespace

void SetScreenFramebufferSize(int width, int height)
{
	// Negative sizes are clamped, so (-5, 720) stores 0 by 720.
	g_state.screen_width = unsigned(std::max(width, 0));
	g_state.screen_height = unsigned(std::max(height, 0));
	// While an offscreen framebuffer is bound, its own size stays the viewport.
	if (g_state.current == 0)
	{
		g_state.viewport_width = g_state.screen_width;
		g_state.viewport_height = g_state.screen_height;
	}
}

void BindScreenFramebuffer()
{
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glViewport(0, 0, GLsizei(g_state.screen_width), GLsizei(g_state.screen_height));
	g_state.current = 0;
	g_state.viewport_width = g_state.screen_width;
	g_state.viewport_height = g_state.screen_height;
}

unsigned GetCurrentViewportWidth()
{
	return g_state.viewport_width;
}

unsigned GetCurrentViewportHeight()
{
	return g_state.viewport_height;
}

Framebuffer::Framebuffer(const std::vector<PixelFormat>& color_formats, PixelFormat depth_format, unsigned width, unsigned height)
	: width_(width)
	, height_(height)
{
	GLuint id = 0;
	glGenFramebuffers(1, &id);
	id_ = id;
	glBindFramebuffer(GL_FRAMEBUFFER, id_);

	size_t color_count = color_formats.size();
	if (color_count > c_max_color_attachments)
	{
		Log::Info("Warning, a framebuffer takes at most ", c_max_color_attachments, " colour attachments");
		color_count = c_max_color_attachments;
	}
	GLenum draw_buffers[c_max_color_attachments]{};
	for (size_t i = 0; i < color_count; ++i)
	{
		textures_.push_back(MakeAttachmentTexture(color_formats[i], width, height));
		const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
		glFramebufferTexture(GL_FRAMEBUFFER, attachment, textures_.back().Id(), 0);
		draw_buffers[i] = attachment;
	}
	// Entry i maps fragment output i to colour attachment i, so output i lands in texture i.
	glDrawBuffers(GLsizei(color_count), draw_buffers);

	if (depth_format != PixelFormat::Unknown)
	{
		depth_texture_ = MakeAttachmentTexture(depth_format, width, height);
		// The combined depth-stencil format needs the depth-stencil attachment point; other depth
		// formats attach as depth only.
		const GLenum attachment =
			depth_format == PixelFormat::Depth24Stencil8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
		glFramebufferTexture(GL_FRAMEBUFFER, attachment, depth_texture_.Id(), 0);
	}
	// Rebinding the cached framebuffer undoes the bind above, so building a framebuffer leaves the
	// drawing target unchanged.
	glBindFramebuffer(GL_FRAMEBUFFER, g_state.current);
}

Framebuffer::~Framebuffer()
{
	Destroy();
}

// Members start empty with id_ 0, so the Destroy inside the move assignment does nothing here.
Framebuffer::Framebuffer(Framebuffer&& other) noexcept
{
	*this = std::move(other);
}

Framebuffer& Framebuffer::operator=(Framebuffer&& other) noexcept
{
	if (this == &other)
		return *this;
	Destroy();
	textures_.clear();
	depth_texture_ = Texture();
	// Zeroing the source's id keeps its destructor from deleting the framebuffer now owned here.
	id_ = std::exchange(other.id_, 0u);
	width_ = std::exchange(other.width_, 0u);
	height_ = std::exchange(other.height_, 0u);
	textures_ = std::move(other.textures_);
	other.textures_.clear();
	depth_texture_ = std::move(other.depth_texture_);
	return *this;
}

void Framebuffer::Bind()
{
	glBindFramebuffer(GL_FRAMEBUFFER, id_);
	glViewport(0, 0, GLsizei(width_), GLsizei(height_));
	g_state.current = id_;
	g_state.viewport_width = width_;
	g_state.viewport_height = height_;
}

void Framebuffer::Destroy()
{
	if (id_ == 0)
		return;
	// If the destroyed framebuffer is the bound one, both OpenGL and the cache fall back to the
	// screen, so the cache never names a deleted id.
	if (g_state.current == id_)
	{
		g_state.current = 0;
		g_state.viewport_width = g_state.screen_width;
		g_state.viewport_height = g_state.screen_height;
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	}
	// Only the framebuffer object is deleted; the textures stay in textures_ and depth_texture_.
	const GLuint id = id_;
	glDeleteFramebuffers(1, &id);
	id_ = 0;
}

} // namespace Varkhold
