/*
 * Sets up and keeps the rasterizer's per-frame buffers over the given pixel array. These are a
 * 16-bit depth buffer with coarser depth levels after it in one allocation, and a
 * one-bit-per-pixel occlusion bitmap with three occlusion levels on a 256-pixel grid. The clear
 * functions reset them, and SetTexture and SetLight hold state for later drawing. BlendScreen
 * tints the whole frame, and the debug functions paint the buffers as grey or black-and-white
 * pixels.
 */
#include "render_soft/rasterizer.h"

#include <algorithm>
#include <cstring>

namespace Varkhold
{

namespace
{

constexpr uint32_t CeilDiv(uint32_t value, uint32_t divisor)
{
	return (value + divisor - 1) / divisor;
}

constexpr uint32_t RoundUp256(uint32_t value)
{
	return (value + 255u) & ~255u;
}

constexpr uint32_t c_occlusion_cell_sizes[3] = {16, 64, 256};

} // namespace

Rasterizer::Rasterizer(uint32_t width, uint32_t height, uint32_t row_pitch, uint32_t* pixels)
	: width_(width), height_(height), row_pitch_(std::max(row_pitch, width)), pixels_(pixels)
{
	// Depth rows are rounded up to an even count: width 641 gives 642.
	depth_row_width_ = (width + 1) & ~1u;
	size_t depth_size = size_t(depth_row_width_) * height;
	size_t level_offsets[c_depth_levels];
	for (uint32_t k = 0; k < c_depth_levels; ++k)
	{
		// Level k has cells of 4 << k pixels, rounded up, and sits after the full buffer. With
		// 642-wide rows, level 0 is 161 cells wide.
		const uint32_t cell = 4u << k;
		depth_levels_[k].width = CeilDiv(depth_row_width_, cell);
		depth_levels_[k].height = CeilDiv(height, cell);
		level_offsets[k] = depth_size;
		depth_size += size_t(depth_levels_[k].width) * depth_levels_[k].height;
	}
	depth_storage_.assign(depth_size, 0);
	// The pointers are taken after assign, which may reallocate the storage.
	depth_buffer_ = depth_storage_.data();
	for (uint32_t k = 0; k < c_depth_levels; ++k)
		depth_levels_[k].cells = depth_storage_.data() + level_offsets[k];
	depth_scratch_row_.assign(width, 0);

	// Occlusion sizes are rounded up to a multiple of 256, so every level 3 cell and the cells
	// under it lie wholly inside the bitmap. A 320x200 viewport gives 512x256, or 64 bytes a row.
	const uint32_t width256 = RoundUp256(width);
	const uint32_t height256 = RoundUp256(height);
	occlusion_row_bytes_ = width256 / 8;
	occlusion_rows_ = height256;
	occlusion_storage_.assign(size_t(occlusion_row_bytes_) * occlusion_rows_, 0);
	occlusion_bitmap_ = occlusion_storage_.data();

	size_t hierarchy_size = 0;
	size_t hierarchy_offsets[c_occlusion_levels];
	for (uint32_t l = 0; l < c_occlusion_levels; ++l)
	{
		// At 512x256 the levels are 32x16, 8x4 and 2x1 cells.
		occlusion_levels_[l].width = width256 / c_occlusion_cell_sizes[l];
		occlusion_levels_[l].height = height256 / c_occlusion_cell_sizes[l];
		hierarchy_offsets[l] = hierarchy_size;
		hierarchy_size += size_t(occlusion_levels_[l].width) * occlusion_levels_[l].height;
	}
	occlusion_hierarchy_storage_.assign(hierarchy_size, 0);
	for (uint32_t l = 0; l < c_occlusion_levels; ++l)
		occlusion_levels_[l].cells = occlusion_hierarchy_storage_.data() + hierarchy_offsets[l];
}

void Rasterizer::ClearDepthBuffer()
{
	// Only the full-resolution part is cleared; the depth levels after it keep their values.
	std::fill_n(depth_buffer_, size_t(depth_row_width_) * height_, uint16_t(0));
}

void Rasterizer::ClearOcclusionBuffer()
{
	// Everything outside the viewport counts as covered, so that it never keeps
	// a cell or a byte from being full.
	std::memset(occlusion_bitmap_, 0, occlusion_storage_.size());
	// full_bytes counts the bytes lying wholly inside the width.
	const uint32_t full_bytes = width_ >> 3;
	for (uint32_t y = 0; y < occlusion_rows_; ++y)
	{
		uint8_t* const row = occlusion_bitmap_ + size_t(y) * occlusion_row_bytes_;
		if (y >= height_)
		{
			std::memset(row, 0xFF, occlusion_row_bytes_);
			continue;
		}
		uint32_t first_outside_byte = full_bytes;
		if ((width_ & 7) != 0)
		{
			// In the byte that straddles the right edge, only the bits for pixels beyond the edge
			// are set. Width 321 gives byte 40 = 0xFE, which leaves pixel 320 clear.
			row[full_bytes] = uint8_t(0xFF << (width_ & 7));
			++first_outside_byte;
		}
		std::memset(row + first_outside_byte, 0xFF, occlusion_row_bytes_ - first_outside_byte);
	}

	// Each sub-block whose first pixel lies beyond the width or height starts set. Sub-blocks cut
	// by the edge start clear and are set once the bitmap shows them covered. For example, at
	// width 300, level 1 cell 18 covers pixels 288..303, and its last column of blocks, starting
	// at 300, starts set.
	std::fill(occlusion_hierarchy_storage_.begin(), occlusion_hierarchy_storage_.end(), uint16_t(0));
	for (uint32_t l = 0; l < c_occlusion_levels; ++l)
	{
		const uint32_t cell_size = c_occlusion_cell_sizes[l];
		const uint32_t sub_size = cell_size / 4;
		const OcclusionLevel& level = occlusion_levels_[l];
		for (uint32_t cy = 0; cy < level.height; ++cy)
			for (uint32_t cx = 0; cx < level.width; ++cx)
			{
				uint16_t bits = 0;
				for (uint32_t sy = 0; sy < 4; ++sy)
					for (uint32_t sx = 0; sx < 4; ++sx)
						if (cx * cell_size + sx * sub_size >= width_ || cy * cell_size + sy * sub_size >= height_)
							bits |= uint16_t(1u << (sx + 4 * sy));
				level.cells[cy * level.width + cx] = bits;
			}
	}
}

void Rasterizer::SetTexture(uint32_t width, uint32_t height, const uint32_t* texels)
{
	// An unusable texture zeroes the sizes and limits and drops the texel pointer.
	if (texels == nullptr || width == 0 || height == 0 || width > c_max_texture_size || height > c_max_texture_size)
	{
		texture_width_ = texture_height_ = 0;
		u_limit_ = v_limit_ = 0;
		texels_ = nullptr;
		return;
	}
	texture_width_ = width;
	texture_height_ = height;
	// This is the largest 16.16 coordinate inside the texture: width 64 gives 0x3FFFFF.
	u_limit_ = int32_t((width << 16) - 1);
	v_limit_ = int32_t((height << 16) - 1);
	texels_ = texels;
}

void Rasterizer::SetLight(int32_t light)
{
	// Beyond 256.0 every non-zero byte saturates anyway; the bound keeps
	// light × byte inside 32 bits, and a negative light means black.
	light_ = std::clamp<int32_t>(light, 0, 0x1000000);
}

void Rasterizer::BlendScreen(uint32_t color, uint32_t alpha)
{
	alpha = std::min(alpha, 255u);
	// With keep = 256 - alpha, alpha 0 leaves pixels unchanged. For example, a channel of 200
	// under colour 100 at alpha 128 gives (200*128 + 100*128) >> 8 = 150. The top byte is masked
	// out in both halves, so it is written as 0.
	const uint32_t keep = 256 - alpha;
	// Bytes 0 and 2 share one multiplication: each product stays below 2^16.
	const uint32_t color_02 = (color & 0x00FF00FF) * alpha;
	const uint32_t color_1 = (color & 0x0000FF00) * alpha;
	// Every pixel up to the pitch is blended, including any columns beyond the width.
	const size_t count = size_t(height_) * row_pitch_;
	for (size_t i = 0; i < count; ++i)
	{
		const uint32_t p = pixels_[i];
		const uint32_t mixed_02 = (((p & 0x00FF00FF) * keep + color_02) >> 8) & 0x00FF00FF;
		const uint32_t mixed_1 = (((p & 0x0000FF00) * keep + color_1) >> 8) & 0x0000FF00;
		pixels_[i] = mixed_02 | mixed_1;
	}
}

void Rasterizer::DebugDrawDepthHierarchy(uint32_t phase)
{
	// Phases cycle over eight views. Phase 0 shows the full buffer and phases 1 to 6 show depth
	// levels 0 to 5. Phase 7, and every eighth phase after it, draws nothing.
	const uint32_t view = (phase + 1) & 7;
	if (view == 0)
		return;
	for (uint32_t y = 0; y < height_; ++y)
		for (uint32_t x = 0; x < width_; ++x)
		{
			uint16_t value;
			if (view == 1)
				value = depth_buffer_[y * depth_row_width_ + x];
			else
			{
				const uint32_t k = view - 2;
				const DepthLevel& level = depth_levels_[k];
				// Level k cells are 4 << k pixels wide, hence the shift of 2 + k.
				value = level.cells[(y >> (2 + k)) * level.width + (x >> (2 + k))];
			}
			// Depths below 0x4000 map to 0..255 by dropping six bits, and anything larger is
			// white. The grey byte is copied into all four bytes.
			const uint32_t grey = value < 0x4000 ? value >> 6 : 255;
			pixels_[size_t(y) * row_pitch_ + x] = grey * 0x01010101u;
		}
}

void Rasterizer::DebugDrawOcclusionBuffer(uint32_t phase)
{
	// Phases cycle over five views. Phase 0 shows the bitmap and phases 1 to 3 show the three
	// levels. Phase 4, and every fifth phase after it, draws nothing.
	const uint32_t view = (phase + 1) % 5;
	if (view == 0)
		return;
	for (uint32_t y = 0; y < height_; ++y)
		for (uint32_t x = 0; x < width_; ++x)
		{
			bool covered;
			if (view == 1)
				covered = (occlusion_bitmap_[y * occlusion_row_bytes_ + (x >> 3)] >> (x & 7)) & 1;
			else
			{
				const uint32_t l = view - 2;
				const uint32_t cell_shift = 4 + 2 * l; // 16, 64, 256
				const uint32_t sub_shift = cell_shift - 2;
				const OcclusionLevel& level = occlusion_levels_[l];
				const uint16_t cell = level.cells[(y >> cell_shift) * level.width + (x >> cell_shift)];
				// sub_shift picks the 4x4 sub-block within the cell, numbered as in the hierarchy:
				// bit x + 4y.
				const uint32_t bit = ((x >> sub_shift) & 3) + 4 * ((y >> sub_shift) & 3);
				covered = (cell >> bit) & 1;
			}
			pixels_[size_t(y) * row_pitch_ + x] = covered ? 0xFFFFFFFFu : 0u;
		}
}

} // namespace Varkhold
