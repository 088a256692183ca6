#pragma once

#include "resources/sprite.h"

#include <cstdint>
#include <span>

namespace Varkhold
{

// Decodes a sprite file, each frame's hot-spot column in the middle of its frame.
// Damaged content (short, no frames, empty or oversized frames) gives false and
// an empty sprite; the caller logs with the file's name.
bool LoadSprite(std::span<const uint8_t> sprite_file, Sprite& out);

} // namespace Varkhold
