#pragma once

#include "resources/sprite.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Varkhold
{

// A sprite pixel is 1/128 cell and the world is 2 cells high: a frame side of
// 1024 pixels is 8 cells, far beyond any effect or object of the game.
constexpr uint32_t c_max_sprite_frame_side = 1024;
// Four frames of the largest side; animated effects use many smaller frames.
constexpr size_t c_max_sprite_pixels = size_t(4) << 20;

struct SpriteSize
{
	uint32_t frame_width = 0;
	uint32_t frame_height = 0;
	uint32_t frames_count = 0;

	size_t Pixels() const { return size_t(frame_width) * frame_height * frames_count; }
	// Within the caps above.
	bool IsAllowed() const;
};

// The size a sprite file decodes to, read from its frame records alone. False
// for damaged content (short, no frames, empty frames).
bool ReadSpriteSize(std::span<const uint8_t> sprite_file, SpriteSize& out);

// Decodes a sprite file, each frame's hot-spot column in the middle of its frame.
// Damaged content or a size past the caps gives false and an empty sprite; the
// caller logs with the file's name.
bool LoadSprite(std::span<const uint8_t> sprite_file, Sprite& out);

} // namespace Varkhold
