/*
 * Tests SystemWindow on a real X display: OpenGL context creation, the two software paths (the
 * frame drawn through OpenGL or written straight into the window surface), scaling of the software
 * frame, correction of settings, MSAA fallback and input. Each test opens one window from a
 * Settings object and collects log lines through a listener installed in SetUp. Pictures are read
 * back from the window's surface or from the GL back buffer. A death test at the end checks that
 * failing to start video ends the process.
 */
#include "common/log.h"
#include "common/settings.h"
#include "ogl/gl_functions.h"
#include "system/system_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Varkhold
{
namespace
{

// The window of this test process (tests run one per process, and each opens one
// window). Other processes may cover it on the shared display, so pictures are read
// from the window's own surface or back buffer, never from the screen.
SDL_Window* FindTheWindow()
{
	// Window IDs from 1 to 255 are scanned and the first existing window is returned. This finds
	// the right window only because each process opens a single window.
	for (uint32_t id = 1; id < 256; ++id)
		if (SDL_Window* const window = SDL_GetWindowFromID(id))
			return window;
	return nullptr;
}

uint32_t ReadSurfacePixel(int x, int y)
{
	SDL_Surface* const surface = SDL_GetWindowSurface(FindTheWindow());
	// Returns the fallback value when there is no surface or the point lies past its edge, so the
	// comparison fails instead of indexing beyond the pixels.
	if (surface == nullptr || x >= surface->w || y >= surface->h)
		return 0xBAD;
	// pitch is measured in bytes, so dividing it by 4 gives the row length in 32-bit pixels.
	const uint32_t pixel = static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
	uint8_t r = 0, g = 0, b = 0;
	// SDL_GetRGB decodes the pixel using the surface's own format, so the result is always
	// 0xRRGGBB whatever the byte order of the surface.
	SDL_GetRGB(pixel, surface->format, &r, &g, &b);
	return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Pixel (x, y) counted from the top of the back buffer.
uint32_t ReadBackBufferPixel(int x, int y, int window_height)
{
	uint8_t rgba[4] = {};
	::glReadBuffer(GL_BACK);
	::glReadPixels(x, window_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
	return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

// A window needs an X display (tests run under Xvfb); without one they are skipped.
class SystemWindowTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (std::getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "no X display";
		// Every test starts with multisampling and vsync off, and tests change them only where
		// they need to.
		settings_.SetInt("r_msaa_level", 0);
		settings_.SetBool("r_gl_vsync", false);
		// The listener captures this, so it must be removed before the fixture goes away; the test
		// main clears it at the end of each test.
		Log::SetLogListener([this](std::string line) { log_.push_back(std::move(line)); });
	}

	bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

	// Draws a few frames of one colour (0xRRGGBB) through the software frame.
	static void DrawSoftwareFrames(SystemWindow& window, uint32_t rgb)
	{
		for (int frame = 0; frame < 3; ++frame)
		{
			window.BeginFrame();
			const RenderingContextSoft context = window.GetRenderingContextSoft();
			FillFrame(context, rgb);
			window.EndFrame();
		}
	}

	static uint32_t MakePixel(const ColorComponentPositions& positions, uint32_t rgb)
	{
		// Puts red, green and blue each into the byte its position names, and sets the alpha byte
		// to 0xFF. With red 2, green 1, blue 0 and alpha 3, the colour 0x336699 becomes
		// 0xFF336699.
		return ((rgb >> 16) & 0xFF) << (8 * positions.red) | ((rgb >> 8) & 0xFF) << (8 * positions.green) |
			(rgb & 0xFF) << (8 * positions.blue) | 0xFFu << (8 * positions.alpha);
	}

	static void FillFrame(const RenderingContextSoft& context, uint32_t rgb)
	{
		const uint32_t pixel = MakePixel(context.component_positions, rgb);
		for (uint32_t y = 0; y < context.viewport_size.height; ++y)
			std::fill_n(context.pixels + size_t(y) * context.row_length, context.viewport_size.width, pixel);
	}

	Settings settings_{"Varkhold.cfg"};
	std::vector<std::string> log_;
};

TEST_F(SystemWindowTest, OpenGLContextDrawsAndLoadsEntryPoints)
{
	SystemWindow window(settings_);
	ASSERT_TRUE(window.IsOpenGLRenderer());
	const RenderingContextGL context = window.GetRenderingContextGL();
	EXPECT_EQ(context.viewport_size.width, 640u);
	EXPECT_EQ(context.viewport_size.height, 480u);
	EXPECT_EQ(context.glsl_version.number, 330u);
	EXPECT_EQ(context.glsl_version.profile, GLSLProfile::Core);
	EXPECT_NE(glCreateShader, nullptr);
	EXPECT_NE(glBlendEquation, nullptr);
	EXPECT_TRUE(Logged("OpenGL configuration: "));
	GLint major = 0, minor = 0, profile = 0;
	glGetIntegerv(GL_MAJOR_VERSION, &major);
	glGetIntegerv(GL_MINOR_VERSION, &minor);
	glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
	EXPECT_GE(major * 10 + minor, 33);
	EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);

	for (int frame = 0; frame < 3; ++frame)
	{
		window.BeginFrame();
		glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		// The clear colour 0.2, 0.4, 0.6 scaled to 255 gives 0x33, 0x66 and 0x99.
		EXPECT_EQ(ReadBackBufferPixel(320, 240, 480), 0x336699u);
		window.EndFrame();
	}
}

TEST_F(SystemWindowTest, SoftwareFrameThroughOpenGL)
{
	settings_.SetBool("r_software_rendering", true);
	settings_.SetInt("r_software_scale", 2);
	SystemWindow window(settings_);
	EXPECT_FALSE(window.IsOpenGLRenderer());

	const RenderingContextSoft context = window.GetRenderingContextSoft();
	// With scale 2, the frame is half the window size in each direction.
	EXPECT_EQ(context.viewport_size.width, 320u);
	EXPECT_EQ(context.viewport_size.height, 240u);
	EXPECT_EQ(context.row_length, 320u);
	EXPECT_EQ(context.component_positions.red, 0);
	EXPECT_EQ(context.component_positions.alpha, 3);
	ASSERT_NE(context.pixels, nullptr);
	// The window is expected to write the default of this setting back into the settings.
	EXPECT_TRUE(settings_.GetBool("r_software_use_gl_screen_update", false)) << "default stored";

	// The frame's first row must come out at the top of the window.
	for (int frame = 0; frame < 3; ++frame)
	{
		window.BeginFrame();
		FillFrame(context, 0x20A0E0);
		// Row 0 is painted red after the fill, so only the top of the window should come out red.
		std::fill_n(context.pixels, context.row_length, MakePixel(context.component_positions, 0xFF0000));
		window.EndFrame();
	}
	// At scale 2, frame row 0 covers window rows 0 and 1, and window row 240 shows frame row 120,
	// which is blue.
	EXPECT_EQ(ReadBackBufferPixel(100, 0, 480), 0xFF0000u);
	EXPECT_EQ(ReadBackBufferPixel(100, 240, 480), 0x20A0E0u);
	EXPECT_EQ(ReadBackBufferPixel(639, 479, 480), 0x20A0E0u);
}

TEST_F(SystemWindowTest, SoftwareFrameStraightIntoTheSurface)
{
	settings_.SetBool("r_software_rendering", true);
	settings_.SetBool("r_software_use_gl_screen_update", false);
	SystemWindow window(settings_);
	EXPECT_FALSE(window.IsOpenGLRenderer());

	const RenderingContextSoft context = window.GetRenderingContextSoft();
	EXPECT_EQ(context.viewport_size.width, 640u);
	EXPECT_GE(context.row_length, 640u);
	ASSERT_NE(context.pixels, nullptr);
	EXPECT_FALSE(Logged("Unnknown pixels colors order"));

	DrawSoftwareFrames(window, 0xC08040);
	EXPECT_EQ(ReadSurfacePixel(0, 0), 0xC08040u);
	EXPECT_EQ(ReadSurfacePixel(639, 479), 0xC08040u);
}

TEST_F(SystemWindowTest, ScaledSurfaceRepeatsTheLastColumnAndRow)
{
	settings_.SetBool("r_software_rendering", true);
	settings_.SetBool("r_software_use_gl_screen_update", false);
	settings_.SetInt("r_software_scale", 2);
	// At scale 2, a 641x481 window gives a 320x240 frame whose doubled size of 640x480 leaves one
	// extra column and one extra row.
	settings_.SetInt("r_window_width", 641);
	settings_.SetInt("r_window_height", 481);
	SystemWindow window(settings_);

	const RenderingContextSoft context = window.GetRenderingContextSoft();
	ASSERT_EQ(context.viewport_size.width, 320u);
	ASSERT_EQ(context.viewport_size.height, 240u);
	EXPECT_EQ(context.row_length % 4, 0u);

	const uint32_t edge = MakePixel(context.component_positions, 0x00FF00);
	for (int frame = 0; frame < 3; ++frame)
	{
		window.BeginFrame();
		FillFrame(context, 0x0000FF);
		for (uint32_t y = 0; y < context.viewport_size.height; ++y)
			context.pixels[y * context.row_length + context.viewport_size.width - 1] = edge;
		window.EndFrame();
	}

	EXPECT_EQ(ReadSurfacePixel(640, 100), 0x00FF00u); // the column past the enlarged frame
	EXPECT_EQ(ReadSurfacePixel(639, 100), 0x00FF00u);
	// Surface column 637 comes from frame column 318, which stays blue.
	EXPECT_EQ(ReadSurfacePixel(637, 100), 0x0000FFu);
	// Row 480 repeats frame row 239. At x 100 that is blue, and at the corner (640, 480) it is the
	// green edge column.
	EXPECT_EQ(ReadSurfacePixel(100, 480), 0x0000FFu); // the row past it
	EXPECT_EQ(ReadSurfacePixel(640, 480), 0x00FF00u);
}

TEST_F(SystemWindowTest, SettingsAreCorrectedAndStoredBack)
{
	settings_.SetBool("r_software_rendering", true);
	settings_.SetBool("r_software_use_gl_screen_update", false);
	settings_.SetInt("r_software_scale", 4);
	settings_.SetInt("r_window_width", 100);
	settings_.SetInt("r_window_height", 700);
	settings_.SetFloat("r_brightness", 2.0f);
	settings_.SetBool("r_fullscreen", true);
	settings_.SetInt("r_fullscreen_width", 1234); // offered by no display
	settings_.SetInt("r_fullscreen_height", 567);
	SystemWindow window(settings_);
	window.BeginFrame();
	window.EndFrame();

	// The test expects fullscreen to be switched off, the width of 100 to be raised to 320 and the
	// height of 700 to be kept, all stored back into the settings.
	EXPECT_FALSE(settings_.GetBool("r_fullscreen", true));
	EXPECT_EQ(settings_.GetInt("r_window_width"), 320);
	EXPECT_EQ(settings_.GetInt("r_window_height"), 700);
	EXPECT_EQ(settings_.GetInt("r_software_scale"), 1); // 320 wide leaves no room for a bigger pixel
	// A brightness of 2.0 comes back clamped to 1.
	EXPECT_EQ(settings_.GetFloat("r_brightness"), 1.0f);
	EXPECT_EQ(window.GetViewportSize().width, 320u);
	EXPECT_EQ(window.GetViewportSize().height, 700u);
}

TEST_F(SystemWindowTest, UnsupportedMsaaLevelFallsBackToOneThatWorks)
{
	settings_.SetInt("r_msaa_level", 9);
	SystemWindow window(settings_);
	EXPECT_TRUE(window.IsOpenGLRenderer());
	// Level 9 must end as a working level from 0 to 4 stored in the settings. When the level ends
	// below 4, a warning naming level 4 must have been logged.
	const int used = settings_.GetInt("r_msaa_level", -1);
	EXPECT_GE(used, 0);
	EXPECT_LE(used, 4);
	if (used < 4)
	{
		EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [](const std::string& l) {
			return l.starts_with("Warning, can not use MSAA level 4");
		}));
	}
}

TEST_F(SystemWindowTest, QuitRequestArrivesAsEventAndKeysStartUp)
{
	SystemWindow window(settings_);
	SystemEvents events(3); // stale events are cleared
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	// The event is pushed onto SDL's own queue, so the next GetInput must report exactly one Quit.
	ASSERT_EQ(SDL_PushEvent(&quit), 1);
	window.GetInput(events);
	EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const SystemEvent& e) { return e.type == SystemEvent::Type::Quit; }), 1);

	InputState state;
	// Every bit is set first, so A and bit 0 can read false only if GetInputState cleared them.
	state.keyboard.set();
	window.GetInputState(state);
	EXPECT_FALSE(state.IsKeyPressed(KeyCode::A));
	EXPECT_FALSE(state.keyboard.test(0));
}

} // namespace
} // namespace Varkhold

namespace Varkhold
{
namespace
{

TEST(SystemWindowDeathTest, NoVideoEndsTheProgram)
{
	// The block runs in a child process. The unknown video driver makes window creation fail, and
	// the fatal box text goes to stderr, where EXPECT_EXIT matches it. The child must exit with
	// code 255.
	EXPECT_EXIT(
		{
			setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
			Log::SetFatalBoxFunction([](const std::string& text) { std::fputs(text.c_str(), stderr); });
			Settings settings("Varkhold.cfg");
			SystemWindow window(settings);
		},
		testing::ExitedWithCode(255),
		"Can not initialize sdl video");
}

} // namespace
} // namespace Varkhold
