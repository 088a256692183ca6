/*
 * Keeps the last applied fixed-function state in g_current_state. Each ApplyGLState issues OpenGL
 * calls only for fields that differ from it and then records the new state. The cache stays right
 * only while every change to these settings goes through ApplyGLState.
 */
#include "ogl/gl_state.h"

#include "ogl/gl_functions.h"

namespace Varkhold
{

namespace
{

GLState g_current_state;

// A value that is not a number never counts as a change.
bool Differs(float a, float b)
{
	// NaN compares false both ways, so Differs(NaN, 0.5f) is false and no call is made.
	return a < b || a > b;
}

void ApplySwitch(GLenum cap, bool wanted, bool current)
{
	if (wanted == current)
		return;
	if (wanted)
		glEnable(cap);
	else
		glDisable(cap);
}

} // namespace

GLState::GLState(
	bool blend,
	bool cull_face,
	bool depth_test,
	bool program_point_size,
	std::array<GLenum, 2> blend_func,
	std::array<float, 4> clear_color,
	float clear_depth,
	GLenum cull_face_mode,
	bool depth_write)
	: blend(blend)
	, cull_face(cull_face)
	, depth_test(depth_test)
	, program_point_size(program_point_size)
	, blend_func(blend_func)
	, clear_color(clear_color)
	, clear_depth(clear_depth)
	, cull_face_mode(cull_face_mode)
	, depth_write(depth_write)
	, depth_func(GL_LEQUAL)
{
}

void ApplyGLState(const GLState& state)
{
	GLState& current = g_current_state;
	ApplySwitch(GL_BLEND, state.blend, current.blend);
	ApplySwitch(GL_CULL_FACE, state.cull_face, current.cull_face);
	ApplySwitch(GL_DEPTH_TEST, state.depth_test, current.depth_test);
	ApplySwitch(GL_PROGRAM_POINT_SIZE, state.program_point_size, current.program_point_size);

	if (state.blend_func != current.blend_func)
		glBlendFunc(state.blend_func[0], state.blend_func[1]);

	bool clear_color_differs = false;
	// One differing component is enough to set all four with a single call.
	for (size_t i = 0; i < state.clear_color.size(); ++i)
		clear_color_differs = clear_color_differs || Differs(state.clear_color[i], current.clear_color[i]);
	if (clear_color_differs)
		glClearColor(state.clear_color[0], state.clear_color[1], state.clear_color[2], state.clear_color[3]);

	if (Differs(state.clear_depth, current.clear_depth))
		glClearDepth(state.clear_depth);
	if (state.cull_face_mode != current.cull_face_mode)
		glCullFace(state.cull_face_mode);
	if (state.depth_func != current.depth_func)
		glDepthFunc(state.depth_func);
	if (state.depth_write != current.depth_write)
		glDepthMask(state.depth_write ? GL_TRUE : GL_FALSE);

	// The state is recorded only after the calls, so the comparisons above test against what was
	// applied before this call.
	current = state;
}

void ResetGLStateCache()
{
	g_current_state = GLState();
}

const GLState& GetCurrentGLState()
{
	return g_current_state;
}

} // namespace Varkhold
