#pragma once

#include "system/pixel_order.h"
#include "system/rendering_context.h"
#include "system/system_event.h"
#include "system/video_modes.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Varkhold
{

class Settings;

// The program's one window, with what the renderer draws into: an OpenGL context,
// or a 32-bit frame shown through the window surface or through an OpenGL texture.
class SystemWindow
{
public:
	// Ends the program when there is no video, window, context or usable surface.
	explicit SystemWindow(Settings& settings);
	~SystemWindow();
	SystemWindow(const SystemWindow&) = delete;
	SystemWindow& operator=(const SystemWindow&) = delete;

	const VideoModes& GetSupportedVideoModes() const { return video_modes_; }
	void SetTitle(const std::string& title);

	// An OpenGL context exists and the software frame does not go through it.
	bool IsOpenGLRenderer() const { return gl_context_ != nullptr && !frame_through_gl_; }
	RenderingContextGL GetRenderingContextGL() const;
	RenderingContextSoft GetRenderingContextSoft();
	ViewportSize GetViewportSize() const { return viewport_size_; }

	void GetInput(SystemEvents& out_events);
	void GetInputState(InputState& out_state) const;
	void SetRelativeMouseMode(bool enable);

	void BeginFrame();
	void EndFrame();

private:
	struct WindowMode
	{
		int width = 0;
		int height = 0;
		int frequency = 0;
		int display = 0; // index into the video modes list
		bool fullscreen = false;
	};

	WindowMode ChooseWindowMode();
	void SetUpSoftwareFrame(const WindowMode& mode);
	void CreateOpenGLWindow(const WindowMode& mode);
	void CreateSoftwareWindow(const WindowMode& mode);
	SDL_Window* CreateSdlWindow(const WindowMode& mode, uint32_t flags) const;
	void FinishOpenGLContext();
	void SwitchToFullscreen(const WindowMode& mode);
	void CreateScreenTexture();
	void SetUpSurface();

	void ApplyBrightness();
	void LockSurface();
	void UnlockSurface();
	void PresentThroughOpenGL();
	void PresentScaledFrame();

	Settings& settings_;
	ViewportSize viewport_size_;
	SDL_Window* window_ = nullptr;
	SDL_GLContext gl_context_ = nullptr;
	bool frame_through_gl_ = false;
	uint32_t screen_texture_ = ~0u;
	SDL_Surface* surface_ = nullptr;
	bool surface_locked_ = false;
	ColorComponentPositions component_positions_;
	uint32_t pixel_size_ = 1;
	std::vector<uint32_t> frame_buffer_;
	uint32_t row_length_ = 0;
	bool relative_mouse_mode_ = false;
	float brightness_ = -1.0f;
	VideoModes video_modes_;
	std::vector<int> display_indices_; // list index -> platform display index
};

} // namespace Varkhold
