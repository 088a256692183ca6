#pragma once

#include <GL/gl.h>

#include <array>

namespace Varkhold
{

// The fixed-function state the drawers switch between.
struct GLState
{
	// OpenGL's own default state.
	GLState() = default;

	// Drawers' states always test depth with GL_LEQUAL.
	GLState(
		bool blend,
		bool cull_face,
		bool depth_test,
		bool program_point_size,
		std::array<GLenum, 2> blend_func,
		std::array<float, 4> clear_color,
		float clear_depth,
		GLenum cull_face_mode,
		bool depth_write);

	bool blend = false;
	bool cull_face = false;
	bool depth_test = false;
	bool program_point_size = false;
	std::array<GLenum, 2> blend_func{GL_ONE, GL_ZERO};
	std::array<float, 4> clear_color{0.0f, 0.0f, 0.0f, 0.0f};
	float clear_depth = 1.0f;
	GLenum cull_face_mode = GL_BACK;
	bool depth_write = true;
	GLenum depth_func = GL_LESS;
};

// Brings OpenGL into the given state, calling only what differs from the cache.
void ApplyGLState(const GLState& state);

// A fresh context is in the default state: forget what was applied to the old one.
void ResetGLStateCache();

const GLState& GetCurrentGLState();

} // namespace Varkhold
