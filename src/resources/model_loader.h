#pragma once

#include "resources/model.h"

#include <cstdint>
#include <span>

namespace Varkhold
{

// Each loader first empties out. On damaged content (too short, no vertices,
// vertex indices out of range, too many polygons, texture past the end,
// animations not matching the model) it returns false and leaves out empty
// (frames_count 0); the caller logs with the file's name.

// A 3O model with one animation (id 0): the animation file's frames, or the
// model's reference frame alone when animation_file is empty.
bool LoadModel(std::span<const uint8_t> model_file, std::span<const uint8_t> animation_file, Model& out);

// A 3O model with one animation per file, ids 0 to count - 1, frames in file order.
bool LoadModelWithAnimations(std::span<const uint8_t> model_file, std::span<const std::span<const uint8_t>> animation_files, Model& out);

// A CAR monster model with its animation slots, three gibs and seven sounds.
bool LoadMonsterModel(std::span<const uint8_t> monster_file, Model& out);

} // namespace Varkhold
