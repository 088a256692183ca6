#pragma once

#include "resources/palette.h"
#include "system/rendering_context.h"

#include <memory>

namespace Varkhold
{

// The software renderer's pixel for each palette index, in the frame's component
// order; opaque, except index 255, the transparent colour, whose pixel is all zero
// in alpha.
std::shared_ptr<const ColorTable> MakeColorTable(const Palette& palette, const ColorComponentPositions& positions);

} // namespace Varkhold
