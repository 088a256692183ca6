/*
 * Checks the shader loader against files written into a "shaders" directory under the test's
 * working directory. It covers how the directory setting is normalised, how #include lines expand
 * between start and end file comments, and the error text and cut output for malformed includes.
 * It also checks that includes cannot leave the directory, that cycles and deep nesting stop, the
 * version and define header, and the GLSL number picked for each OpenGL version. Fixture tests
 * collect loader errors through a callback into one global vector, so they can compare the exact
 * list of messages.
 */
#include "ogl/shader_loader.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace Varkhold
{
namespace
{

// Filled by the callback installed in SetUp; tests clear it before each load whose errors they
// compare.
std::vector<std::string> g_errors;

// Shader files in the test's temporary working directory, under "shaders".
class ShaderLoaderTest : public testing::Test
{
protected:
	void SetUp() override
	{
		g_errors.clear();
		// Relative to the current working directory; the non-error_code create_directory returns
		// false rather than throwing when the directory already exists.
		std::filesystem::create_directory("shaders");
		SetShadersDir("shaders");
		SetShaderLoaderErrorCallback([](const char* text) { g_errors.emplace_back(text); });
	}
	void TearDown() override
	{
		// Unhooked so the lambda writing into g_errors is not called after the test, and the next
		// test starts with no directory set.
		SetShaderLoaderErrorCallback(nullptr);
		SetShadersDir("");
	}

	static void Write(const std::string& name, const std::string& text)
	{
		TestSupport::WriteStringToFile(std::filesystem::path("shaders") / name, text);
	}
};

TEST_F(ShaderLoaderTest, ShadersDirKeepsOneSlash)
{
	// Trailing slashes and backslashes collapse to one '/', so "shaders\\//" becomes "shaders/";
	// an empty string or a lone "/" leaves the directory empty.
	const std::pair<const char*, const char*> cases[] = {
		{"shaders", "shaders/"}, {"shaders/", "shaders/"}, {"shaders\\//", "shaders/"}, {"", ""}, {"/", ""}};
	for (const auto& [given, expected] : cases)
	{
		SetShadersDir(given);
		EXPECT_EQ(GetShadersDir(), expected) << given;
	}
}

TEST_F(ShaderLoaderTest, IncludeIsExpandedInPlace)
{
	Write("main.glsl", "#include \"a.glsl\" tail\nbody\n");
	Write("a.glsl", "x\n");
	// Only the directive is replaced, so " tail" stays on the line right after the inner end
	// marker, with no newline between them.
	EXPECT_EQ(
		LoadShaderFileWithIncludes("main.glsl"),
		"/* start file \"main.glsl\" */\n"
		"/* start file \"a.glsl\" */\nx\n/* end file \"a.glsl\" */"
		" tail\nbody\n"
		"/* end file \"main.glsl\" */");
	EXPECT_TRUE(g_errors.empty());
}

TEST_F(ShaderLoaderTest, IndentedIncludeIsCopied)
{
	Write("main.glsl", "  #include \"a.glsl\"\n");
	// Only an include at the very start of a line is expanded; with leading spaces it is copied
	// unchanged and raises no error.
	EXPECT_EQ(
		LoadShaderFileWithIncludes("main.glsl"),
		"/* start file \"main.glsl\" */\n  #include \"a.glsl\"\n/* end file \"main.glsl\" */");
	EXPECT_TRUE(g_errors.empty());
}

TEST_F(ShaderLoaderTest, MalformedIncludesReportTheirLineAndCutTheText)
{
	struct Case
	{
		const char* text;
		const char* error;
		const char* result;
	};
	// Each malformed directive reports the 1-based line of the including file and drops everything
	// from the directive on, so the result is the start marker plus the text before it, with no
	// end marker.
	const Case cases[] = {
		{"a\nb\n#include x", "main.glsl:3: Error, unexpected character after #include.", "a\nb\n"},
		{"a\n#include \"x.glsl", "main.glsl:2: Error, unexpected end of file.", "a\n"},
		{"#include   ", "main.glsl:1: Error, unexpected end of file.", ""},
	};
	for (const Case& c : cases)
	{
		g_errors.clear();
		Write("main.glsl", c.text);
		EXPECT_EQ(LoadShaderFileWithIncludes("main.glsl"), std::string("/* start file \"main.glsl\" */\n") + c.result);
		EXPECT_EQ(g_errors, std::vector<std::string>{c.error}) << c.text;
	}
}

TEST_F(ShaderLoaderTest, LineNumbersCountOnlyTheIncludingFile)
{
	Write("main.glsl", "#include \"a.glsl\"\n#include x");
	Write("a.glsl", "1\n2\n3\n4\n");
	LoadShaderFileWithIncludes("main.glsl");
	EXPECT_EQ(g_errors, std::vector<std::string>{"main.glsl:2: Error, unexpected character after #include."});
}

TEST_F(ShaderLoaderTest, MissingFileIsReportedAndLeavesOnlyComments)
{
	EXPECT_EQ(LoadShaderFileWithIncludes("none.glsl"), "/* start file \"none.glsl\" */\n/* end file \"none.glsl\" */");
	EXPECT_EQ(g_errors, std::vector<std::string>{"shaders/none.glsl: Error, can not load file."});
}

TEST_F(ShaderLoaderTest, IncludesMayNotLeaveTheShadersDirectory)
{
	TestSupport::WriteStringToFile("secret.txt", "secret");
	for (const char* name : {"../secret.txt", "sub/../../secret.txt", "/etc/hostname", "\\secret.txt", "c:secret.txt"})
	{
		g_errors.clear();
		Write("main.glsl", std::string("#include \"") + name + "\"\n");
		const std::string text = LoadShaderFileWithIncludes("main.glsl");
		EXPECT_EQ(text.find("secret"), std::string::npos) << name;
		ASSERT_EQ(g_errors.size(), 1u) << name;
		EXPECT_EQ(g_errors[0].rfind("main.glsl:1: Error, ", 0), 0u) << g_errors[0];
	}
	g_errors.clear();
	// A top-level name outside the directory is refused too.
	LoadShaderFileWithIncludes("../secret.txt");
	EXPECT_EQ(g_errors.size(), 1u);
}

TEST_F(ShaderLoaderTest, IncludeCyclesEnd)
{
	Write("self.glsl", "#include \"self.glsl\"\n");
	Write("a.glsl", "a\n#include \"b.glsl\"\n");
	Write("b.glsl", "b\n#include \"a.glsl\"\n");
	LoadShaderFileWithIncludes("self.glsl");
	EXPECT_EQ(g_errors, std::vector<std::string>{"self.glsl:1: Error, file \"self.glsl\" includes itself."});

	g_errors.clear();
	const std::string text = LoadShaderFileWithIncludes("a.glsl");
	EXPECT_EQ(g_errors, std::vector<std::string>{"b.glsl:2: Error, file \"a.glsl\" includes itself."});
	// The outer file goes on after the cut include.
	EXPECT_NE(text.find("/* end file \"a.glsl\" */"), std::string::npos);
}

TEST_F(ShaderLoaderTest, DeepNestingIsCut)
{
	// Forty files each include the next, and n40 does not exist; only the depth error is expected,
	// so the chain is cut before it reaches the missing file.
	for (int i = 0; i < 40; ++i)
		Write("n" + std::to_string(i) + ".glsl", "#include \"n" + std::to_string(i + 1) + ".glsl\"\n");
	LoadShaderFileWithIncludes("n0.glsl");
	ASSERT_EQ(g_errors.size(), 1u);
	EXPECT_NE(g_errors[0].find("nested too deeply"), std::string::npos);
}

TEST_F(ShaderLoaderTest, ShaderTextStartsWithVersionAndDefines)
{
	Write("s.glsl", "void main(){}\n");
	const std::string text = BuildShaderText("s.glsl", GLSLVersion{330, GLSLProfile::Core}, {"A", "B=1"});
	EXPECT_EQ(text.rfind("#version 330 core\n#define A\n#define B=1\n/* start file \"s.glsl\" */\n", 0), 0u) << text;
	// An unknown profile value (7) writes no profile word, leaving the space after the number.
	EXPECT_EQ(
		BuildShaderText("s.glsl", GLSLVersion{120, GLSLProfile(7)}, {}).rfind("#version 120 \n/* start", 0), 0u);
}

TEST(GLSLVersionTest, ForGLVersion)
{
	// OpenGL 2.0 to 3.2 map to their own GLSL numbers (2.0 -> 110, 3.2 -> 150). From 3.3 the
	// result is major * 100 + minor * 10, except that 3.9 still gives 330. 1.5 gives 0.
	const std::tuple<unsigned, unsigned, uint32_t> cases[] = {
		{1, 5, 0}, {2, 0, 110}, {2, 1, 120}, {3, 0, 130}, {3, 1, 140}, {3, 2, 150}, {3, 3, 330},
		{3, 9, 330}, {4, 0, 400}, {4, 5, 450}, {4, 6, 460}, {5, 1, 510}};
	for (const auto& [major, minor, glsl] : cases)
		EXPECT_EQ(GetGLSLVersionForGLVersion(major, minor), glsl) << major << "." << minor;
}

} // namespace
} // namespace Varkhold
