#pragma once

#include "ogl/gl_state.h"

namespace Varkhold
{

// The lighting passes' render states: plain writes and sums of lights.
inline const GLState c_no_blend_light_state(
	false, false, false, false, {GL_ONE, GL_ONE}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);
inline const GLState c_additive_light_state(
	true, false, false, false, {GL_ONE, GL_ONE}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, GL_BACK, true);

} // namespace Varkhold
