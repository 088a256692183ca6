#pragma once

#include "common/settings.h"
#include "ogl/framebuffer.h"
#include "ogl/gl_functions.h"
#include "ogl/gl_state.h"
#include "system/system_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Varkhold::TestSupport
{

// A real OpenGL window for drawing tests (an X display is needed, as under Xvfb;
// without one the test is skipped). The screen framebuffer is bound and the state
// cache matches the fresh context.
class GLTestWindow : public testing::Test
{
protected:
	void SetUp() override
	{
		if (std::getenv("DISPLAY") == nullptr)
			GTEST_SKIP() << "no X display";
		settings_.SetInt("r_msaa_level", 0);
		settings_.SetBool("r_gl_vsync", false);
		settings_.SetBool("r_software_rendering", false);
		settings_.SetBool("r_fullscreen", false);
		window_ = std::make_unique<SystemWindow>(settings_);
		ASSERT_TRUE(window_->IsOpenGLRenderer());
		ResetGLStateCache();
		context_ = window_->GetRenderingContextGL();
		SetScreenFramebufferSize(int(context_.viewport_size.width), int(context_.viewport_size.height));
		BindScreenFramebuffer();
	}

	int Width() const { return int(context_.viewport_size.width); }
	int Height() const { return int(context_.viewport_size.height); }

	// 0xRRGGBB of the pixel (x, y) counted from the top of the bound framebuffer.
	uint32_t ReadPixel(int x, int y, int height = 0) const
	{
		const int rows = height > 0 ? height : Height();
		uint8_t rgba[4] = {};
		::glReadPixels(x, rows - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
		return uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
	}

	void Clear(float r, float g, float b)
	{
		::glClearColor(r, g, b, 1.0f);
		::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		// Put back what the state cache believes, so the cache and OpenGL still agree.
		const std::array<float, 4>& cached = GetCurrentGLState().clear_color;
		::glClearColor(cached[0], cached[1], cached[2], cached[3]);
	}

	Settings settings_{"Varkhold.cfg"};
	std::unique_ptr<SystemWindow> window_;
	RenderingContextGL context_;
};

} // namespace Varkhold::TestSupport
