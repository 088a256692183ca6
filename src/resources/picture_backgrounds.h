#pragma once

#include "resources/palette.h"
#include "resources/picture.h"

#include <cstdint>
#include <vector>

namespace Varkhold
{

class Vfs;

// An 8-bit picture of exactly the requested size, tiled from the frame in "CONSOLE.CEL".
void CreateConsoleBackground(const PictureSize& size, const Vfs& vfs, std::vector<uint8_t>& out);

// "BRIFBAR.CEL" centred on a strip as wide as requested, "GROUND.CEL" tiled beside it.
// out_size receives (requested width, height of BRIFBAR.CEL).
void CreateBriefbarBackground(const PictureSize& size, const Vfs& vfs, std::vector<uint8_t>& out, PictureSize& out_size);

// The same converted to RGBA (4 bytes a pixel), alpha 255 everywhere.
void CreateConsoleBackgroundRGBA(const PictureSize& size, const Vfs& vfs, const Palette& palette, std::vector<uint8_t>& out);
void CreateBriefbarBackgroundRGBA(const PictureSize& size, const Vfs& vfs, const Palette& palette, std::vector<uint8_t>& out, PictureSize& out_size);

} // namespace Varkhold
