#pragma once

#include "common/vec.h"

#include <cstdint>

namespace Varkhold
{

// An extra model drawn over the level (a cutscene character).
struct MapRelatedModel
{
	Vec3 pos;
	float angle = 0.0f;
	uint32_t frame = 0; // Within the whole model, not within an animation.
	uint8_t model_id = 0; // Into the current map data's models.
};

} // namespace Varkhold
