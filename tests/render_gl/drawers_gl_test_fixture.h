#pragma once

#include "../ogl/gl_test_window.h"
#include "../render_soft/drawers_test_frame.h"

#include "ogl/glsl_program.h"
#include "ogl/shader_loader.h"
#include "resources/game_resources.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Varkhold::TestSupport
{

// An OpenGL window with the repository's shaders and game resources made of the
// given pictures. Palette entry i is (i, 255 - i, 0x40), so a pixel names its index.
class DrawersGLTest : public GLTestWindow
{
protected:
	void SetUp() override
	{
		GLTestWindow::SetUp();
		if (IsSkipped())
			return;
		s_errors.clear();
		SetShadersDir((std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "shaders").string());
		SetShaderLogCallback([](const char* text) { s_errors.emplace_back(text); });
		SetShaderLoaderErrorCallback([](const char* text) { s_errors.emplace_back(text); });
	}

	void TearDown() override
	{
		SetShaderLogCallback(nullptr);
		SetShaderLoaderErrorCallback(nullptr);
		SetShadersDir("");
		EXPECT_TRUE(s_errors.empty()) << s_errors.front();
		EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
	}

	static std::shared_ptr<GameResources> MakeResources(const std::vector<TestFixtures::ArchiveFile>& files)
	{
		std::shared_ptr<GameResources> resources = MakeResourcesWithFiles(files);
		for (uint32_t i = 0; i < 256; ++i)
		{
			resources->palette[3 * i] = uint8_t(i);
			resources->palette[3 * i + 1] = uint8_t(255 - i);
			resources->palette[3 * i + 2] = 0x40;
		}
		return resources;
	}

	static constexpr uint32_t Color(uint8_t index) { return uint32_t(index) << 16 | uint32_t(255 - index) << 8 | 0x40; }

	void ClearBlack() { Clear(0.0f, 0.0f, 0.0f); }

	// Pixels of the screen not black, within a rectangle of rows from the top.
	size_t CountLit(int x0, int y0, int x1, int y1)
	{
		std::vector<uint8_t> rgba(size_t(Width()) * Height() * 4);
		::glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
		size_t lit = 0;
		for (int y = y0; y < y1; ++y)
			for (int x = x0; x < x1; ++x)
			{
				const uint8_t* p = &rgba[(size_t(Height() - 1 - y) * Width() + x) * 4];
				lit += (p[0] | p[1] | p[2]) != 0;
			}
		return lit;
	}

	static inline std::vector<std::string> s_errors;
};

} // namespace Varkhold::TestSupport
