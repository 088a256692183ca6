/*
 * Opens the program's SDL window and sets up what the renderer draws into. The constructor runs a
 * fixed order: list video modes, choose size and fullscreen from settings, create either a
 * core-profile OpenGL window (stepping MSAA down when creation fails) or a window for a software
 * frame, log the context details, set the fullscreen display mode, then load GL functions or
 * prepare the screen texture or the window surface. Settings are written back along the way, so
 * they hold the values actually used, such as a clamped size or a fullscreen flag turned off when
 * no mode fits. A software frame lives either in frame_buffer_ or directly in the SDL surface, and
 * GetRenderingContextSoft hands out whichever one exists.
 */
#include "system/system_window.h"

#include "common/log.h"
#include "common/settings.h"
#include "ogl/gl_functions.h"
#include "system/graphics_driver_pin.h"
#include "system/window_parameters.h"

namespace Varkhold
{

namespace
{

constexpr const char* c_window_title = "Varkhold";

// Gives an empty string instead of null when glGetString returns nothing, so the log calls always
// receive a valid C string.
const char* GLText(GLenum name)
{
	const GLubyte* const text = glGetString(name);
	return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Asks for a double-buffered OpenGL 3.3 core context with a 24-bit depth buffer. The reset first
// keeps values from an earlier attempt from carrying over. Level n means 2^n samples: level 2 asks
// for 4 samples, level 4 for 16.
void SetCoreProfileAttributes(int msaa_level)
{
	SDL_GL_ResetAttributes();
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	// Level 0 leaves multisampling off.
	if (msaa_level > 0)
	{
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 1 << msaa_level);
	}
}

} // namespace

SystemWindow::SystemWindow(Settings& settings)
	: settings_(settings)
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		Log::FatalError("Can not initialize sdl video");
	// Both lists must exist before ChooseWindowMode, which looks up fullscreen sizes in them, and
	// before CreateSdlWindow, which maps the chosen list index to a platform display.
	ListVideoModes(video_modes_, display_indices_);

	const bool software = settings_.GetOrSetBool("r_software_rendering", false);
	const WindowMode mode = ChooseWindowMode();
	if (software)
	{
		// Runs before the window is made: it decides frame_through_gl_, which picks the window
		// flags, and it shrinks the viewport by the pixel size.
		SetUpSoftwareFrame(mode);
		CreateSoftwareWindow(mode);
	}
	else
	{
		// With OpenGL the viewport is the whole window, one to one.
		viewport_size_ = ViewportSize{uint32_t(mode.width), uint32_t(mode.height)};
		CreateOpenGLWindow(mode);
	}

	// A context exists on the OpenGL path and on the software path when the frame is shown through
	// a GL texture.
	if (gl_context_ != nullptr)
		FinishOpenGLContext();
	// The display mode can only be set on an existing window.
	if (mode.fullscreen)
		SwitchToFullscreen(mode);

	// Each of these needs the context made above to be current. The surface path only runs when no
	// GL context was created.
	if (!software)
		GetGLFunctions(SDL_GL_GetProcAddress, RequireGLFunction);
	else if (frame_through_gl_)
		CreateScreenTexture();
	else
		SetUpSurface();
	// The window surface may be an OpenGL texture too, so in every mode.
	PinGraphicsDriverLibraries();
}

SystemWindow::~SystemWindow()
{
	// ~0u marks that no texture was made. The texture is deleted while its context still exists,
	// and the context goes before the window it belongs to.
	if (screen_texture_ != ~0u)
		glDeleteTextures(1, &screen_texture_);
	if (gl_context_ != nullptr)
		SDL_GL_DeleteContext(gl_context_);
	SDL_DestroyWindow(window_);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SystemWindow::SetTitle(const std::string& title)
{
	SDL_SetWindowTitle(window_, title.c_str());
}

RenderingContextGL SystemWindow::GetRenderingContextGL() const
{
	// GLSL 330 core matches the 3.3 core context that SetCoreProfileAttributes requests.
	return RenderingContextGL{viewport_size_, GLSLVersion{330, GLSLProfile::Core}};
}

// The program's own buffer wins over the surface. If neither exists, pixels and row_length keep
// their defaults.
RenderingContextSoft SystemWindow::GetRenderingContextSoft()
{
	RenderingContextSoft context;
	context.viewport_size = viewport_size_;
	context.component_positions = component_positions_;
	if (!frame_buffer_.empty())
	{
		context.pixels = frame_buffer_.data();
		context.row_length = row_length_;
	}
	else if (surface_ != nullptr)
	{
		context.pixels = static_cast<uint32_t*>(surface_->pixels);
		// Pitch is in bytes and pixels are 4 bytes, so a pitch of 2560 gives rows of 640 pixels.
		context.row_length = uint32_t(surface_->pitch) / 4;
	}
	return context;
}

// Tries fullscreen first. If the requested size is not offered on the display, r_fullscreen is
// turned off, and re-reading it below makes the window use the windowed size instead. For example,
// asking for 1920x1080 where no such mode exists leads to a window of r_window_width by
// r_window_height.
SystemWindow::WindowMode SystemWindow::ChooseWindowMode()
{
	WindowMode mode;
	if (settings_.GetOrSetBool("r_fullscreen", false))
	{
		const int width = settings_.GetInt("r_fullscreen_width", 640);
		const int height = settings_.GetInt("r_fullscreen_height", 480);
		const int frequency = settings_.GetInt("r_fullscreen_frequency", 60);
		const int display = settings_.GetInt("r_fullscreen_display", 0);
		if (const std::optional<FullscreenChoice> choice = ChooseFullscreenMode(video_modes_, width, height, frequency, display))
		{
			// fullscreen stays false here; it is set from the setting just below.
			mode = WindowMode{width, height, choice->frequency, choice->display, false};
			settings_.SetInt("r_fullscreen_display", choice->display);
			settings_.SetInt("r_fullscreen_frequency", choice->frequency);
		}
		else
			settings_.SetBool("r_fullscreen", false);
	}

	mode.fullscreen = settings_.GetOrSetBool("r_fullscreen", false);
	if (!mode.fullscreen)
	{
		// Clamped to 320..4096 wide and 200..4096 high, and written back so the settings file
		// holds the size in use.
		mode.width = ClampWindowWidth(settings_.GetInt("r_window_width", 640));
		mode.height = ClampWindowHeight(settings_.GetInt("r_window_height", 480));
		settings_.SetInt("r_window_width", mode.width);
		settings_.SetInt("r_window_height", mode.height);
	}
	return mode;
}

void SystemWindow::SetUpSoftwareFrame(const WindowMode& mode)
{
	// For example, 1280x800 with a requested scale of 3: the fitting limit is min(1280/320,
	// 800/200) = 4, so the pixel size is 3 and the viewport is 426x266.
	pixel_size_ = ReducePixelSize(mode.width, mode.height, settings_.GetInt("r_software_scale", 1));
	settings_.SetInt("r_software_scale", int(pixel_size_));
	viewport_size_ = ViewportSize{uint32_t(mode.width) / pixel_size_, uint32_t(mode.height) / pixel_size_};
	frame_through_gl_ = settings_.GetOrSetBool("r_software_use_gl_screen_update", true);
}

SDL_Window* SystemWindow::CreateSdlWindow(const WindowMode& mode, uint32_t flags) const
{
	// mode.display indexes the video modes list, so it is mapped to the platform's display index.
	// Windowed mode always opens on display 0.
	const int display = mode.fullscreen ? display_indices_[size_t(mode.display)] : 0;
	if (mode.fullscreen)
		flags |= SDL_WINDOW_FULLSCREEN;
	return SDL_CreateWindow(
		c_window_title,
		int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
		int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
		mode.width,
		mode.height,
		flags | SDL_WINDOW_SHOWN);
}

void SystemWindow::CreateOpenGLWindow(const WindowMode& mode)
{
	// Stored right away, so the clamped level is saved even if creation later falls back.
	int msaa_level = ClampMsaaLevel(settings_.GetInt("r_msaa_level", 2));
	settings_.SetInt("r_msaa_level", msaa_level);
	// A sample count the driver does not offer fails the window or the context:
	// fewer samples are tried down to none, and the level that worked is kept.
	for (;;)
	{
		SetCoreProfileAttributes(msaa_level);
		window_ = CreateSdlWindow(mode, SDL_WINDOW_OPENGL);
		if (window_ != nullptr)
		{
			gl_context_ = SDL_GL_CreateContext(window_);
			if (gl_context_ != nullptr)
				break;
		}
		// With no samples left to drop, failure is fatal. The message tells whether the window or
		// the context failed.
		if (msaa_level == 0)
		{
			if (window_ == nullptr)
				Log::FatalError("Can not create window");
			Log::FatalError("Can not create OpenGL context");
		}
		// Attributes only take effect when a window is created, so each retry needs a new window.
		if (window_ != nullptr)
			SDL_DestroyWindow(window_);
		window_ = nullptr;
		Log::Info("Warning, can not use MSAA level ", msaa_level, " (", SDL_GetError(), "), trying level ", msaa_level - 1);
		--msaa_level;
	}
	// Saves the level that worked, e.g. 0 after levels 2 and 1 both failed.
	settings_.SetInt("r_msaa_level", msaa_level);
}

void SystemWindow::CreateSoftwareWindow(const WindowMode& mode)
{
	// No attributes: the frame is drawn with the fixed pipeline of a compatibility context.
	SDL_GL_ResetAttributes();
	// The OpenGL flag is used only when the frame is shown through a texture. Otherwise the plain
	// window is drawn through its surface.
	window_ = CreateSdlWindow(mode, frame_through_gl_ ? SDL_WINDOW_OPENGL : 0);
	if (window_ == nullptr)
		Log::FatalError("Can not create window");
	if (!frame_through_gl_)
		return;
	gl_context_ = SDL_GL_CreateContext(window_);
	if (gl_context_ == nullptr)
		Log::FatalError("Can not create OpenGL context");
}

void SystemWindow::FinishOpenGLContext()
{
	Log::Info("");
	Log::Info("OpenGL configuration: ");
	Log::Info("Vendor: ", GLText(GL_VENDOR));
	Log::Info("Renderer: ", GLText(GL_RENDERER));
	Log::Info("Version: ", GLText(GL_VERSION));
	Log::Info("");
	// An interval of 1 waits for vertical sync; 0 swaps immediately.
	SDL_GL_SetSwapInterval(settings_.GetOrSetBool("r_gl_vsync", true) ? 1 : 0);
}

// Looks for an exact match of size and refresh rate at 24 or 32 bits. If no mode matches or the
// chosen mode can't be set, r_fullscreen is cleared so the next ChooseWindowMode picks windowed
// mode.
void SystemWindow::SwitchToFullscreen(const WindowMode& mode)
{
	Log::Info(
		"Trying to switch to fullscreen mode ", mode.width, "x", mode.height, " ", mode.frequency, "HZ on display ", mode.display);
	const int display = display_indices_[size_t(mode.display)];
	const int mode_count = SDL_GetNumDisplayModes(display);
	for (int i = 0; i < mode_count; ++i)
	{
		SDL_DisplayMode display_mode;
		if (SDL_GetDisplayMode(display, i, &display_mode) != 0)
			continue;
		const int bits = int(SDL_BITSPERPIXEL(display_mode.format));
		if ((bits == 24 || bits == 32) && display_mode.w == mode.width && display_mode.h == mode.height &&
			display_mode.refresh_rate == mode.frequency)
		{
			if (SDL_SetWindowDisplayMode(window_, &display_mode) == 0)
				return;
			// A matching mode that fails to apply ends the search; no other mode is tried.
			break;
		}
	}
	Log::Info("Can not switch to fullscreen mode, restore windowed mode");
	settings_.SetBool("r_fullscreen", false);
}

void SystemWindow::CreateScreenTexture()
{
	// Rows are packed at viewport width in the byte order uploaded as GL_RGBA / GL_UNSIGNED_BYTE.
	component_positions_ = ColorComponentPositions{0, 1, 2, 3};
	row_length_ = viewport_size_.width;
	frame_buffer_.assign(size_t(viewport_size_.width) * viewport_size_.height, 0);

	glGenTextures(1, &screen_texture_);
	glBindTexture(GL_TEXTURE_2D, screen_texture_);
	// Storage only, with no data; PresentThroughOpenGL fills it every frame.
	glTexImage2D(
		GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(viewport_size_.width), GLsizei(viewport_size_.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
	// Linear filtering only when each frame pixel covers 2 or more window pixels, otherwise
	// nearest. Clamping keeps the edges from sampling the opposite border.
	const bool smooth = pixel_size_ >= 2 && settings_.GetOrSetBool("r_software_gl_update_smooth", true);
	const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void SystemWindow::SetUpSurface()
{
	surface_ = SDL_GetWindowSurface(window_);
	if (surface_ == nullptr)
		Log::FatalError("Can not get window surface");
	const SDL_PixelFormat* const format = surface_->format;
	if (format == nullptr || format->BytesPerPixel != 4)
		Log::FatalError("Unexpected window pixel depth. Expected 32 bit");

	// When the masks match no known order, a fixed fallback is used and logged.
	if (const auto positions = ComponentPositionsFromMasks(format->Rmask, format->Gmask, format->Bmask, format->Amask))
		component_positions_ = *positions;
	else
	{
		Log::Info("Unnknown pixels colors order");
		component_positions_ = ColorComponentPositions{0, 1, 2, 2};
	}

	// The renderer draws straight into the surface only when the surface holds the
	// whole viewport; a smaller one (the platform may give less than asked) gets the
	// frame through the program's own buffer, clipped when shown.
	const bool surface_holds_viewport =
		uint32_t(surface_->w) >= viewport_size_.width && uint32_t(surface_->h) >= viewport_size_.height;
	// A pixel size above 1 also needs the own buffer, because the frame must be scaled up into the
	// window-sized surface.
	if (pixel_size_ > 1 || !surface_holds_viewport)
	{
		// Row length is rounded up to a multiple of 4 pixels: 426 becomes 428.
		row_length_ = (viewport_size_.width + 3u) & ~3u;
		frame_buffer_.assign(size_t(row_length_) * viewport_size_.height, 0);
	}
}

} // namespace Varkhold
