#pragma once

#include "resources/game_resources.h"

#include <cstddef>

namespace Varkhold
{

class Vfs;

// All decoded sprites together: eight times the largest single sprite, many
// times what the game's effects and objects take.
constexpr size_t c_max_sprites_total_pixels = size_t(32) << 20;

// Fills the sprite table and the sprite index of every [BLOWS] and
// [BMP_OBJECTS] record. Each file is decoded once, however many records name
// it; a damaged file, one past the per-sprite caps or one past the total gets
// a log line and an empty sprite.
void LoadGameSprites(const Vfs& vfs, GameResources& resources);

} // namespace Varkhold
