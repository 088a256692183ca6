/*
 * Compiles GLSL programs in a test window and checks their uniforms by drawing a fullscreen
 * triangle and reading a pixel back. Shader compiler output is gathered through the shader log
 * callback so a test can demand silence or an error. The last test builds shader sources from
 * files with an include and a define, and checks that a program keeps working after a move.
 */
#include "gl_test_window.h"

#include "ogl/glsl_program.h"
#include "ogl/polygon_buffer.h"
#include "ogl/shader_loader.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Varkhold
{
namespace
{

// Filled by the shader log callback and cleared before each test.
std::vector<std::string> g_shader_logs;

const char c_vertex[] = R"(#version 330 core
in vec2 pos;
void main() { gl_Position = vec4(pos, 0.0, 1.0); }
)";

const char c_fragment[] = R"(#version 330 core
uniform float lights[4];
uniform vec3 tint;
out vec4 color;
void main() { color = vec4(lights[0], lights[1] + tint.y, lights[3], 1.0); }
)";

// A triangle that covers the whole viewport.
PolygonBuffer MakeFullscreenTriangle()
{
	// The corners (-1,-1), (3,-1) and (-1,3) make one triangle that contains the whole [-1,1]
	// square.
	const float vertices[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
	PolygonBuffer buffer;
	// Three vertices of two floats each, stride 8 bytes.
	buffer.VertexData(vertices, sizeof(vertices), 2 * sizeof(float));
	buffer.VertexAttribPointer(0, 2, GL_FLOAT, false, 0);
	buffer.SetPrimitiveType(GL_TRIANGLES);
	return buffer;
}

class GLSLProgramTest : public TestSupport::GLTestWindow
{
protected:
	void SetUp() override
	{
		GLTestWindow::SetUp();
		g_shader_logs.clear();
		SetShaderLogCallback([](const char* text) { g_shader_logs.emplace_back(text); });
	}
	void TearDown() override { SetShaderLogCallback(nullptr); }
};

TEST_F(GLSLProgramTest, UniformArrayIsFoundByItsBareNameAndSetElementwise)
{
	GLSLProgram program;
	program.SetShaderSources(c_fragment, c_vertex);
	program.SetAttribLocation("pos", 0);
	program.Create();
	EXPECT_TRUE(g_shader_logs.empty());
	// An array uniform is found by its bare name. The name of its first element finds nothing.
	EXPECT_NE(program.GetUniformLocation("lights"), GLSLProgram::c_no_location);
	EXPECT_EQ(program.GetUniformLocation("lights[0]"), GLSLProgram::c_no_location);

	program.Bind();
	const float lights[4] = {1.0f, 0.0f, 0.0f, 1.0f};
	program.Uniform("lights", std::span<const float>(lights));
	program.Uniform("tint", Vec3{0.0f, 0.5f, 0.0f});
	program.Uniform("not_there", 1.0f); // silently skipped
	EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));

	const PolygonBuffer triangle = MakeFullscreenTriangle();
	triangle.Draw();
	// The colour is lights[0] = 1 for red, lights[1] + tint.y = 0.5 for green, and lights[3] = 1
	// for blue, which reads back as FF, 80, FF.
	EXPECT_EQ(ReadPixel(10, 10), 0xFF80FFu);
}

TEST_F(GLSLProgramTest, CompileErrorGoesToTheLogAndUniformsFindNothing)
{
	GLSLProgram program;
	// The fragment stage fails to compile, so the log fills and no uniform is found.
	program.SetShaderSources("#version 330 core\nthis is not glsl", c_vertex);
	program.Create();
	EXPECT_FALSE(g_shader_logs.empty());
	EXPECT_EQ(program.GetUniformLocation("lights"), GLSLProgram::c_no_location);
	program.Destroy();
	EXPECT_FALSE(program.IsCreated());
}

TEST_F(GLSLProgramTest, ProgramFromShaderFiles)
{
	std::filesystem::create_directory("shaders");
	TestSupport::WriteStringToFile("shaders/common.glsl", "uniform vec3 tint;\n");
	TestSupport::WriteStringToFile(
		"shaders/f.frag", "#include \"common.glsl\"\nout vec4 color;\nvoid main() { color = vec4(tint, 1.0); }\n");
	TestSupport::WriteStringToFile("shaders/v.vert", "in vec2 pos;\nvoid main() { gl_Position = vec4(pos * SCALE, 0.0, 1.0); }\n");
	SetShadersDir("shaders");
	GLSLProgram program;
	program.SetShaderSources(
		BuildShaderText("f.frag", context_.glsl_version, {}),
		BuildShaderText("v.vert", context_.glsl_version, {"SCALE 1.0"}));
	program.SetAttribLocation("pos", 0);
	program.Create();
	// Resets the directory so other tests do not read from it.
	SetShadersDir("");
	EXPECT_TRUE(g_shader_logs.empty());

	GLSLProgram moved = std::move(program);
	// After the move, only the new object holds the program.
	EXPECT_FALSE(program.IsCreated());
	moved.Bind();
	moved.Uniform("tint", Vec3{0.0f, 0.0f, 1.0f});
	MakeFullscreenTriangle().Draw();
	// The tint set through the moved program reaches the centre pixel as pure blue.
	EXPECT_EQ(ReadPixel(Width() / 2, Height() / 2), 0x0000FFu);
}

} // namespace
} // namespace Varkhold
