#pragma once

#include "common/mat.h"
#include "ogl/gl_state.h"
#include "resources/model.h"

namespace Varkhold
{

// The map drawer's render states; all blend with source alpha and test depth with GL_LEQUAL.
inline GLState MakeMapDrawerState(bool blend, bool cull, bool depth_test, bool depth_write)
{
	return GLState(blend, cull, depth_test, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0f,
		GL_BACK, depth_write);
}

inline const GLState c_opaque_state = MakeMapDrawerState(false, false, true, true);
inline const GLState c_opaque_culled_state = MakeMapDrawerState(false, true, true, true);
inline const GLState c_shadows_state = MakeMapDrawerState(true, true, true, false);
inline const GLState c_blended_culled_state = MakeMapDrawerState(true, true, true, true);
inline const GLState c_blended_state = MakeMapDrawerState(true, false, true, true);
inline const GLState c_overlay_state = MakeMapDrawerState(true, false, false, false);

struct ModelMatrices
{
	Mat4 model;
	Mat3 lightmap;
	Mat4 rotation;
};

// Model placed at p turned by a; the lightmap matrix maps model x, y to the level's lightmap.
ModelMatrices MakeModelMatrices(const Vec3& p, float angle);

// Every vertex samples the lightmap at q.
Mat3 MakePointLightmapMatrix(const Vec2& q);

// The box of one frame; false when the frame is not one of the model's.
bool GetFrameBox(const Submodel& model, uint32_t frame, struct BoundingBox& out);

} // namespace Varkhold
