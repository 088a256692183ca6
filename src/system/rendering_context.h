#pragma once

#include "ogl/glsl_version.h"
#include "system/pixel_order.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Varkhold
{

// Size of the picture the renderer draws.
struct ViewportSize
{
	uint32_t width = 0;
	uint32_t height = 0;
};

// What the OpenGL drawers get.
struct RenderingContextGL
{
	ViewportSize viewport_size;
	GLSLVersion glsl_version;
};

using ColorTable = std::array<uint32_t, 256>;

// What the software drawers get: the frame they draw into.
struct RenderingContextSoft
{
	ViewportSize viewport_size;
	uint32_t row_length = 0; // pixels from one row to the next
	uint32_t* pixels = nullptr;
	ColorComponentPositions component_positions;
	// One pixel per palette index in the frame's pixel order; filled by the host.
	std::shared_ptr<const ColorTable> color_table;
};

} // namespace Varkhold
