#pragma once

#include "common/vec.h"

#include <cstdint>

namespace Varkhold
{

// The obstacles an actor met during one collision step.
class MovementRestriction
{
public:
	static constexpr uint32_t c_max_normals = 8;

	void Clear() { count_ = 0; }
	// A ninth normal is ignored.
	void AddNormal(const Vec2& normal);
	// Blocked when the direction runs into some stored normal.
	bool IsBlocked(const Vec2& direction) const;

	uint32_t Count() const { return count_; }
	const Vec2& Normal(uint32_t i) const { return normals_[i]; }

private:
	Vec2 normals_[c_max_normals];
	uint32_t count_ = 0;
};

} // namespace Varkhold
