#include "ogl/gl_functions.h"
#include "ogl/gl_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Varkhold
{
namespace
{

std::vector<std::string> g_calls;

// Puts counting functions in place of the state functions for one test.
class GLStateTest : public testing::Test
{
protected:
	void SetUp() override
	{
		g_calls.clear();
		glEnable = [](GLenum cap) { g_calls.push_back("enable " + std::to_string(cap)); };
		glDisable = [](GLenum cap) { g_calls.push_back("disable " + std::to_string(cap)); };
		glBlendFunc = [](GLenum s, GLenum d) { g_calls.push_back("blend " + std::to_string(s) + " " + std::to_string(d)); };
		glClearColor = [](GLfloat, GLfloat, GLfloat, GLfloat) { g_calls.push_back("clear color"); };
		glClearDepth = [](GLclampd) { g_calls.push_back("clear depth"); };
		glCullFace = [](GLenum mode) { g_calls.push_back("cull " + std::to_string(mode)); };
		glDepthFunc = [](GLenum func) { g_calls.push_back("depth func " + std::to_string(func)); };
		glDepthMask = [](GLboolean flag) { g_calls.push_back("depth mask " + std::to_string(flag)); };
		// Resetting after the swap makes the first apply compare against defaults.
		ResetGLStateCache();
	}
	void TearDown() override
	{
		glEnable = ::glEnable;
		glDisable = ::glDisable;
		glBlendFunc = ::glBlendFunc;
		glClearColor = ::glClearColor;
		glClearDepth = ::glClearDepth;
		glCullFace = ::glCullFace;
		glDepthFunc = ::glDepthFunc;
		glDepthMask = ::glDepthMask;
		ResetGLStateCache();
	}
};

// Blending, culling and depth testing on, with alpha blending, a clear colour and front-face
// culling.
const GLState c_alpha_state(
	true, true, true, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {0.1f, 0.2f, 0.3f, 1.0f}, 1.0f, GL_FRONT, false);

TEST_F(GLStateTest, SameStateTwiceCallsOnlyTheFirstTime)
{
	ApplyGLState(c_alpha_state);
	EXPECT_FALSE(g_calls.empty());
	g_calls.clear();
	// The cache already holds this state, so nothing differs.
	ApplyGLState(c_alpha_state);
	EXPECT_TRUE(g_calls.empty());
}

TEST_F(GLStateTest, DefaultStateAfterResetCallsNothing)
{
	ApplyGLState(c_alpha_state);
	ResetGLStateCache();
	g_calls.clear();
	// After a reset the cache equals the default state, so applying defaults changes nothing.
	ApplyGLState(GLState());
	EXPECT_TRUE(g_calls.empty());
}

TEST_F(GLStateTest, EveryChangeIsCalledInOrder)
{
	const GLState all_on(
		true, true, true, true, {GL_SRC_ALPHA, GL_ONE}, {0.5f, 0.0f, 0.0f, 0.0f}, 0.5f, GL_FRONT, false);
	ApplyGLState(all_on);
	// The calls come in a fixed order: capabilities first, then blend, clear values, cull face,
	// depth function and depth mask.
	const std::vector<std::string> expected = {
		"enable " + std::to_string(GL_BLEND),
		"enable " + std::to_string(GL_CULL_FACE),
		"enable " + std::to_string(GL_DEPTH_TEST),
		"enable " + std::to_string(GL_PROGRAM_POINT_SIZE),
		"blend " + std::to_string(GL_SRC_ALPHA) + " " + std::to_string(GL_ONE),
		"clear color",
		"clear depth",
		"cull " + std::to_string(GL_FRONT),
		"depth func " + std::to_string(GL_LEQUAL),
		"depth mask 0",
	};
	EXPECT_EQ(g_calls, expected);

	g_calls.clear();
	// Going back to defaults undoes each of the ten changes, from disabling blend to restoring the
	// depth mask.
	ApplyGLState(GLState());
	EXPECT_EQ(g_calls.front(), "disable " + std::to_string(GL_BLEND));
	EXPECT_EQ(g_calls.back(), "depth mask 1");
	EXPECT_EQ(g_calls.size(), expected.size());
}

TEST_F(GLStateTest, OnlyDepthFunctionDifferingCallsOnlyDepthFunc)
{
	GLState state;
	// With every other field at its default, only the depth function call is made, and the cache
	// keeps the new value.
	state.depth_func = GL_GREATER;
	ApplyGLState(state);
	EXPECT_EQ(g_calls, std::vector<std::string>{"depth func " + std::to_string(GL_GREATER)});
	EXPECT_EQ(GetCurrentGLState().depth_func, GLenum(GL_GREATER));
}

TEST_F(GLStateTest, ValueConstructedStateTestsDepthWithLessOrEqual)
{
	// The value constructor sets the depth function to less-or-equal. Every other value given here
	// matches the default, so the depth function is the only call.
	const GLState state(false, false, false, false, {GL_ONE, GL_ZERO}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);
	EXPECT_EQ(state.depth_func, GLenum(GL_LEQUAL));
	ApplyGLState(state);
	EXPECT_EQ(g_calls, std::vector<std::string>{"depth func " + std::to_string(GL_LEQUAL)});
}

TEST_F(GLStateTest, NotANumberNeverCountsAsChange)
{
	GLState state;
	// NaN values must cause no calls, yet they are still stored in the cache as given.
	state.clear_depth = std::numeric_limits<float>::quiet_NaN();
	state.clear_color[2] = std::numeric_limits<float>::quiet_NaN();
	ApplyGLState(state);
	EXPECT_TRUE(g_calls.empty());
	EXPECT_TRUE(std::isnan(GetCurrentGLState().clear_depth));
}

} // namespace
} // namespace Varkhold
