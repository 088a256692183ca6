/*
 * Stores up to eight collision normals per step and tells whether a direction pushes into any of
 * them.
 */
#include "server/movement_restriction.h"

namespace Varkhold
{

void MovementRestriction::AddNormal(const Vec2& normal)
{
	if (count_ < c_max_normals)
		normals_[count_++] = normal;
}

bool MovementRestriction::IsBlocked(const Vec2& direction) const
{
	for (uint32_t i = 0; i < count_; ++i)
		if (Dot(normals_[i], direction) < -0.1f)
			return true;
	return false;
}

} // namespace Varkhold
