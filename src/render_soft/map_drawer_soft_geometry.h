#pragma once

// Small geometry helpers shared by the software map drawer's model, shadow and
// billboard passes.

#include "client/view_clip_planes.h"
#include "common/mat.h"
#include "resources/model.h"

#include <cstdint>

namespace Varkhold::MapDrawerSoftGeometry
{

inline Mat4 RotateZ(float angle)
{
	Mat4 m;
	m.RotateZ(angle);
	return m;
}

inline Mat4 RotateXThenZ(float x_angle, float z_angle)
{
	Mat4 x;
	x.RotateX(x_angle);
	return x * RotateZ(z_angle);
}

inline Mat4 Translation(const Vec3& v)
{
	Mat4 m;
	m.Translate(v);
	return m;
}

// Corner i of a frame box: bit 0 picks x, bit 1 y, bit 2 z.
inline Vec3 BoxCorner(const FrameBoundingBox& box, uint32_t i)
{
	return {(i & 1) ? box.max[0] : box.min[0], (i & 2) ? box.max[1] : box.min[1], (i & 4) ? box.max[2] : box.min[2]};
}

inline float PlaneValue(const ViewClipPlane& plane, const Vec3& p)
{
	return Dot(plane.normal, p) + plane.distance;
}

// The plane in the space of a model placed by rotation (given transposed) and position.
inline ViewClipPlane PlaneToModelSpace(const ViewClipPlane& plane, const Mat4& rotation_transposed, const Vec3& position)
{
	return {plane.normal * rotation_transposed, Dot(plane.normal, position) + plane.distance};
}

} // namespace Varkhold::MapDrawerSoftGeometry
