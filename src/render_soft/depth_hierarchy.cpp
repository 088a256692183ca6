#include "render_soft/rasterizer.h"

#include "render_soft/fixed16.h"

#include <algorithm>

// The depth hierarchy: per-cell minima (farthest values) of the depth buffer,
// against which whole models are rejected.

namespace Varkhold
{

void Rasterizer::BuildDepthHierarchy()
{
	BuildDepthLevel0();
	for (uint32_t k = 1; k < c_depth_levels; ++k)
		BuildDepthLevel(k);
}

void Rasterizer::BuildDepthLevel0()
{
	const DepthLevel& level = depth_levels_[0];
	uint16_t* const column_min = depth_scratch_row_.data();
	for (uint32_t cy = 0; cy < level.height; ++cy)
	{
		// Minima down each column of the block row first (vectorises), then across.
		const uint32_t y_begin = cy * 4;
		const uint32_t y_end = std::min(height_, y_begin + 4);
		const uint16_t* row = depth_buffer_ + size_t(y_begin) * depth_row_width_;
		std::copy_n(row, width_, column_min);
		for (uint32_t y = y_begin + 1; y < y_end; ++y)
		{
			row += depth_row_width_;
			for (uint32_t x = 0; x < width_; ++x)
				column_min[x] = std::min(column_min[x], row[x]);
		}
		uint16_t* const cells = level.cells + size_t(cy) * level.width;
		const uint32_t whole_cells = width_ / 4;
		for (uint32_t cx = 0; cx < whole_cells; ++cx)
		{
			const uint16_t* c = column_min + cx * 4;
			cells[cx] = std::min(std::min(c[0], c[1]), std::min(c[2], c[3]));
		}
		if (whole_cells < level.width)
		{
			// The last block column takes only the pixels that exist; the depth
			// buffer's padding column is never read.
			uint16_t value = 0xFFFF;
			for (uint32_t x = whole_cells * 4; x < width_; ++x)
				value = std::min(value, column_min[x]);
			cells[whole_cells] = value;
		}
	}
}

void Rasterizer::BuildDepthLevel(uint32_t k)
{
	const DepthLevel& below = depth_levels_[k - 1];
	const DepthLevel& level = depth_levels_[k];
	for (uint32_t cy = 0; cy < level.height; ++cy)
	{
		const uint16_t* const row0 = below.cells + size_t(cy * 2) * below.width;
		const bool has_row1 = cy * 2 + 1 < below.height;
		const uint16_t* const row1 = has_row1 ? row0 + below.width : row0;
		uint16_t* const cells = level.cells + size_t(cy) * level.width;
		for (uint32_t cx = 0; cx < level.width; ++cx)
		{
			const uint32_t x0 = cx * 2;
			const uint32_t x1 = std::min(x0 + 1, below.width - 1);
			cells[cx] = std::min(std::min(row0[x0], row0[x1]), std::min(row1[x0], row1[x1]));
		}
	}
}

bool Rasterizer::IsDepthOccluded(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z) const
{
	// The object's nearest depth value must fit 16 bits; anything nearer than
	// 1/16 unit is simply drawn.
	if (z < Fixed16::c_min_depth)
		return false;
	const uint32_t object_value = uint32_t((int64_t(1) << 28) / z);

	const int64_t size_x = (int64_t(x1) - x0 + 0xFFFF) >> 16;
	const int64_t size_y = (int64_t(y1) - y0 + 0xFFFF) >> 16;
	const int64_t s = std::max(size_x, size_y) / 4;
	uint32_t k = 1;
	if (s > 16)
		for (k = 3; k < 5 && (int64_t(4) << k) < s; ++k)
		{
		}
	else if (s > 8)
		k = 2;

	const DepthLevel& level = depth_levels_[k];
	const int32_t shift = 18 + int32_t(k); // pixel / (4 << k)
	const int64_t cx0 = std::max<int64_t>(0, x0 >> shift);
	const int64_t cy0 = std::max<int64_t>(0, y0 >> shift);
	const int64_t cx1 = std::min<int64_t>(int64_t(level.width) - 1, x1 >> shift);
	const int64_t cy1 = std::min<int64_t>(int64_t(level.height) - 1, y1 >> shift);
	for (int64_t cy = cy0; cy <= cy1; ++cy)
		for (int64_t cx = cx0; cx <= cx1; ++cx)
			if (level.cells[cy * level.width + cx] < object_value)
				return false;
	return true;
}

} // namespace Varkhold
