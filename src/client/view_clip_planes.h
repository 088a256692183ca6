#pragma once

#include "common/vec.h"

#include <array>

namespace Varkhold
{

// One plane of the view volume: a point p is on the inner side when
// Dot(normal, p) + distance >= 0.
struct ViewClipPlane
{
	Vec3 normal;
	float distance = 0.0f;
};

// Near, left, right, lower, upper - in this order.
using ViewClipPlanes = std::array<ViewClipPlane, 5>;

inline bool IsPointInsideView(const ViewClipPlanes& planes, const Vec3& point)
{
	for (const ViewClipPlane& plane : planes)
		if (Dot(plane.normal, point) + plane.distance < 0.0f)
			return false;
	return true;
}

} // namespace Varkhold
