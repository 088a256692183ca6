#pragma once

#include "system/rendering_context.h"
#include "resources/palette.h"

#include <memory>

namespace Varkhold
{

// The palette in RGBA byte order with index 255 transparent, as a window in that order would get it.
inline std::shared_ptr<const ColorTable> MakeBenchColorTable(const Palette& palette)
{
	auto table = std::make_shared<ColorTable>();
	for (uint32_t i = 0; i < 256; ++i)
		(*table)[i] = uint32_t(palette[i * 3]) | uint32_t(palette[i * 3 + 1]) << 8 | uint32_t(palette[i * 3 + 2]) << 16 |
			(i == 255 ? 0u : 0xFF000000u);
	return table;
}

} // namespace Varkhold
