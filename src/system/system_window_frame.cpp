/*
 * Per-frame work of SystemWindow: BeginFrame runs before drawing and EndFrame after it, and the
 * two must be paired. BeginFrame applies brightness, clears the target when r_clear is set, and
 * locks the surface when the renderer draws into it directly. EndFrame presents the frame by the
 * path that matches how the constructor set things up: buffer swap, texture upload, surface
 * update, or scaling the own buffer into the surface.
 */
#include "system/system_window.h"

#include "common/settings.h"
#include "ogl/gl_functions.h"
#include "system/frame_scaling.h"
#include "system/gamma_ramp.h"

#include <algorithm>
#include <cstring>

namespace Varkhold
{

void SystemWindow::BeginFrame()
{
	ApplyBrightness();
	const bool clear = settings_.GetOrSetBool("r_clear", false);
	if (IsOpenGLRenderer())
	{
		if (clear)
			glClear(GL_COLOR_BUFFER_BIT);
	}
	else if (!frame_buffer_.empty())
	{
		if (clear)
			std::fill(frame_buffer_.begin(), frame_buffer_.end(), 0u);
	}
	else if (surface_ != nullptr)
	{
		// The lock is held through the renderer's drawing and is released by EndFrame.
		LockSurface();
		if (clear)
			std::memset(surface_->pixels, 0, size_t(surface_->pitch) * size_t(surface_->h));
	}
}

void SystemWindow::EndFrame()
{
	if (IsOpenGLRenderer())
		SDL_GL_SwapWindow(window_);
	else if (frame_through_gl_)
	{
		PresentThroughOpenGL();
		SDL_GL_SwapWindow(window_);
	}
	else if (frame_buffer_.empty())
	{
		UnlockSurface();
		SDL_UpdateWindowSurface(window_);
	}
	else
	{
		PresentScaledFrame();
		SDL_UpdateWindowSurface(window_);
	}
}

void SystemWindow::ApplyBrightness()
{
	// The value is clamped and written back. brightness_ starts at -1, so the first call always
	// sets a ramp; after that a ramp is built only when the value changes.
	const float brightness = ClampBrightness(settings_.GetFloat("r_brightness", 0.5f));
	settings_.SetFloat("r_brightness", brightness);
	if (brightness == brightness_ && brightness_ > 0.0f)
		return;
	brightness_ = brightness;
	const GammaRamp ramp = BuildGammaRamp(brightness);
	// Not every display lets its gamma be set; the picture is then shown as it is.
	SDL_SetWindowGammaRamp(window_, ramp.data(), ramp.data(), ramp.data());
}

void SystemWindow::LockSurface()
{
	// Locks only when SDL says the surface needs it. surface_locked_ records success, so unlocking
	// matches it.
	if (!surface_locked_ && SDL_MUSTLOCK(surface_))
		surface_locked_ = SDL_LockSurface(surface_) == 0;
}

void SystemWindow::UnlockSurface()
{
	if (surface_locked_)
		SDL_UnlockSurface(surface_);
	surface_locked_ = false;
}

void SystemWindow::PresentThroughOpenGL()
{
	glBindTexture(GL_TEXTURE_2D, screen_texture_);
	// frame_buffer_ rows are exactly the viewport width, so the whole frame uploads in one call.
	glTexSubImage2D(
		GL_TEXTURE_2D, 0, 0, 0, GLsizei(viewport_size_.width), GLsizei(viewport_size_.height), GL_RGBA, GL_UNSIGNED_BYTE, frame_buffer_.data());
	glEnable(GL_TEXTURE_2D);
	// The frame's first row is at the top of the window.
	glBegin(GL_QUADS);
	glTexCoord2f(0.0f, 0.0f);
	glVertex2f(-1.0f, 1.0f);
	glTexCoord2f(1.0f, 0.0f);
	glVertex2f(1.0f, 1.0f);
	glTexCoord2f(1.0f, 1.0f);
	glVertex2f(1.0f, -1.0f);
	glTexCoord2f(0.0f, 1.0f);
	glVertex2f(-1.0f, -1.0f);
	glEnd();
}

void SystemWindow::PresentScaledFrame()
{
	LockSurface();
	// Pitch is in bytes; dividing by 4 gives the row length in 32-bit pixels.
	const size_t surface_pixel_count = size_t(surface_->pitch / 4) * size_t(surface_->h);
	const PixelRect<const uint32_t> frame{frame_buffer_, viewport_size_.width, viewport_size_.height, row_length_};
	const PixelRect<uint32_t> surface{
		std::span<uint32_t>(static_cast<uint32_t*>(surface_->pixels), surface_pixel_count),
		uint32_t(surface_->w),
		uint32_t(surface_->h),
		uint32_t(surface_->pitch / 4)};
	ScaleFrameToSurface(frame, pixel_size_, surface);
	UnlockSurface();
}

} // namespace Varkhold
