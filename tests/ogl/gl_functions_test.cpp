/*
 * Checks the OpenGL entry-point loader against fake lookups. GetGLFunctions asks a lookup function
 * for each of 60 names in a fixed order, stores what it returns in the global function pointers,
 * and passes each name that comes back null to a report callback. IsOptionalGLFunction marks which
 * names may be missing. With RequireGLFunction as the callback, a missing optional name is
 * accepted and a missing required one ends the program.
 */
#include "common/log.h"
#include "ogl/gl_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Varkhold
{
namespace
{

// Every name the loader requests, in the order it requests them.
const std::vector<std::string> c_expected_order = {
	"glCreateShader", "glDeleteShader", "glShaderSource", "glCompileShader", "glReleaseShaderCompiler",
	"glShaderBinary", "glGetShaderiv", "glGetShaderInfoLog", "glCreateProgram", "glDeleteProgram",
	"glDetachShader", "glAttachShader", "glLinkProgram", "glUseProgram", "glGetProgramiv",
	"glGetProgramInfoLog", "glGetAttribLocation", "glVertexAttribPointer", "glVertexAttribIPointer",
	"glEnableVertexAttribArray", "glDisableVertexAttribArray", "glBindAttribLocation", "glGenBuffers",
	"glBindBuffer", "glBufferData", "glBufferSubData", "glGenVertexArrays", "glBindVertexArray",
	"glDeleteVertexArrays", "glDeleteBuffers", "glMultiDrawElements", "glDrawElementsBaseVertex",
	"glMultiDrawElementsBaseVertex", "glMultiDrawArrays", "glTexBuffer", "glGetUniformLocation",
	"glGetActiveUniform", "glUniform1i", "glUniformMatrix4fv", "glUniformMatrix3fv", "glUniform2f",
	"glUniform3f", "glUniform4f", "glUniform1f", "glDrawBuffers", "glActiveTexture", "glGenerateMipmap",
	"glTexImage3D", "glTexSubImage3D", "glGenFramebuffers", "glDeleteFramebuffers", "glBindFramebuffer",
	"glFramebufferTexture", "glFramebufferTexture2D", "glFramebufferTextureLayer", "glBindFragDataLocation",
	"glMinSampleShading", "glDrawElementsInstanced", "glBlendEquation", "glDebugMessageCallback",
};

// The names whose absence is tolerated. All others are required.
const std::vector<std::string> c_optional = {
	"glReleaseShaderCompiler", "glShaderBinary", "glDetachShader", "glGetAttribLocation",
	"glDisableVertexAttribArray", "glMultiDrawElements", "glMultiDrawElementsBaseVertex", "glMultiDrawArrays",
	"glFramebufferTexture2D", "glFramebufferTextureLayer", "glBindFragDataLocation", "glMinSampleShading",
	"glDrawElementsInstanced", "glDebugMessageCallback",
};

// Its address serves as a fake non-null entry point. Nothing ever calls through it.
int g_dummy_function_storage = 0;

void* KnowsEverything(const char*)
{
	return &g_dummy_function_storage;
}

void* KnowsOnly(const char* name, const std::vector<std::string>& known)
{
	for (const std::string& k : known)
		if (k == name)
			return &g_dummy_function_storage;
	return nullptr;
}

TEST(GLFunctions, UnknownNamesLeaveNullPointersAndAreReportedInOrder)
{
	// Filling every pointer first shows that the next load really overwrites them with null.
	GetGLFunctions(KnowsEverything);
	std::vector<std::string> reported;
	// A lookup that knows nothing reports every name, in load order.
	GetGLFunctions([](const char*) -> void* { return nullptr; }, [&](const char* name) { reported.push_back(name); });

	EXPECT_EQ(reported, c_expected_order);
	EXPECT_EQ(glCreateShader, nullptr);
	EXPECT_EQ(glBlendEquation, nullptr);
	EXPECT_EQ(glDebugMessageCallback, nullptr);
	ASSERT_EQ(GetGLFunctionNames().size(), 60u);
	for (size_t i = 0; i < c_expected_order.size(); ++i)
		EXPECT_EQ(GetGLFunctionNames()[i], c_expected_order[i]);
}

TEST(GLFunctions, KnownNamesAreStoredWithoutReport)
{
	int reports = 0;
	GetGLFunctions(KnowsEverything, [&](const char*) { ++reports; });
	EXPECT_EQ(reports, 0);
	// The stored pointer is exactly what the lookup returned.
	EXPECT_EQ(reinterpret_cast<void*>(glCreateShader), &g_dummy_function_storage);
	EXPECT_EQ(reinterpret_cast<void*>(glDebugMessageCallback), &g_dummy_function_storage);
}

TEST(GLFunctions, OptionalEntryPointsAreTheNeverCalledOnes)
{
	for (const std::string& name : c_expected_order)
	{
		// Optional here means listed in c_optional; every loaded name is checked in both
		// directions.
		const bool optional = std::find(c_optional.begin(), c_optional.end(), name) != c_optional.end();
		EXPECT_EQ(IsOptionalGLFunction(name.c_str()), optional) << name;
	}
}

TEST(GLFunctions, MissingOptionalEntryPointsAreAccepted)
{
	std::vector<std::string> required;
	for (const std::string& name : c_expected_order)
		if (std::find(c_optional.begin(), c_optional.end(), name) == c_optional.end())
			required.push_back(name);

	// Only the required names resolve. RequireGLFunction must let the optional ones pass and leave
	// them null.
	GetGLFunctions([&](const char* name) { return KnowsOnly(name, required); }, RequireGLFunction);
	EXPECT_NE(glCreateShader, nullptr);
	EXPECT_EQ(glDebugMessageCallback, nullptr);
}

TEST(GLFunctionsDeathTest, MissingRequiredEntryPointEndsTheProgramNamingIt)
{
	std::vector<std::string> all_but_one = c_expected_order;
	// Removes one required name, so exactly that name is missing.
	std::erase(all_but_one, "glTexBuffer");
	// Runs in a child process. The fatal box writes to stderr so the message can be matched, and
	// the child must exit with code 255 and name the missing function.
	EXPECT_EXIT(
		{
			Log::SetFatalBoxFunction([](const std::string& text) { std::fputs(text.c_str(), stderr); });
			GetGLFunctions([&](const char* name) { return KnowsOnly(name, all_but_one); }, RequireGLFunction);
		},
		testing::ExitedWithCode(255),
		"glTexBuffer");
}

} // namespace
} // namespace Varkhold
