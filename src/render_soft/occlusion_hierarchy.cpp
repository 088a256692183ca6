/*
 * Keeps a one-bit-per-pixel occlusion bitmap with three levels of 16-bit cells above it. Each bit
 * of a level 1 cell stands for a 4x4 pixel block, and each bit of a level 2 or level 3 cell stands
 * for one cell of the level below. IsOccluded reads whichever level fits the size of a polygon's
 * screen box. UpdateOcclusionHierarchy sets bits at one level, either from the bitmap or by
 * testing cells against the polygon's edges, and PropagateOcclusion then carries full cells
 * upward. Bits are only ever set here; ClearOcclusionBuffer resets them.
 */
#include "render_soft/rasterizer.h"

#include <algorithm>
#include <cmath>

// The occlusion hierarchy: tests of screen boxes against it and its update
// after a polygon was drawn with occlusion write.

namespace Varkhold
{

namespace
{

// A cell with all 16 bits set: its whole area is covered.
constexpr uint16_t c_full = 0xFFFF;

constexpr uint32_t CellShift(uint32_t level)
{
	return 2 + 2 * level; // 16, 64, 256 pixels for levels 1, 2, 3
}

struct EdgeNormal
{
	int64_t nx, ny; // 16.16 unit normal, pointing inside
	int64_t x, y; // 16.16 start point
};

} // namespace

// Returns the screen box of the 16.16 vertices in whole pixels, end exclusive, clamped to the
// viewport. For example, x from 10.5 to 20.25 gives x0 = 10 and x1 = 21. A polygon wholly off
// screen, or a count of 0, gives an empty box.
Rasterizer::PixelBox Rasterizer::GetPixelBox(const RasterizerVertex* vertices, uint32_t count) const
{
	int64_t min_x = int64_t(width_) << 16, min_y = int64_t(height_) << 16;
	int64_t max_x = 0, max_y = 0;
	for (uint32_t i = 0; i < count; ++i)
	{
		min_x = std::min<int64_t>(min_x, vertices[i].x);
		min_y = std::min<int64_t>(min_y, vertices[i].y);
		max_x = std::max<int64_t>(max_x, vertices[i].x);
		max_y = std::max<int64_t>(max_y, vertices[i].y);
	}
	PixelBox box;
	box.x0 = int32_t(std::max<int64_t>(0, min_x >> 16));
	box.y0 = int32_t(std::max<int64_t>(0, min_y >> 16));
	box.x1 = int32_t(std::min<int64_t>(width_, (max_x + 0x10000) >> 16));
	box.y1 = int32_t(std::min<int64_t>(height_, (max_y + 0x10000) >> 16));
	return box;
}

uint16_t& Rasterizer::OcclusionCell(uint32_t level, uint32_t x, uint32_t y)
{
	const OcclusionLevel& l = occlusion_levels_[level - 1];
	return l.cells[y * l.width + x];
}

bool Rasterizer::IsOccluded(const RasterizerVertex* vertices, uint32_t count) const
{
	const PixelBox box = GetPixelBox(vertices, count);
	// An empty box has no visible pixel, so it counts as occluded.
	if (box.x0 >= box.x1 || box.y0 >= box.y1)
		return true;
	// s is an eighth of the box's larger side. Boxes up to 71 pixels (s <= 8) are tested per 4x4
	// block against the level 1 bits.
	const int32_t s = std::max(box.x1 - box.x0, box.y1 - box.y0) >> 3;
	if (s <= 8)
	{
		const OcclusionLevel& l1 = occlusion_levels_[0];
		for (int32_t by = box.y0 >> 2; by < (box.y1 + 3) >> 2; ++by)
			for (int32_t bx = box.x0 >> 2; bx < (box.x1 + 3) >> 2; ++bx)
			{
				// Block (bx, by) lies in level 1 cell (bx/4, by/4) at bit 4*(by%4) + bx%4. A
				// single clear bit means the box may still show.
				const uint16_t cell = l1.cells[(by >> 2) * l1.width + (bx >> 2)];
				if (((cell >> ((by & 3) * 4 + (bx & 3))) & 1) == 0)
					return false;
			}
		return true;
	}
	// Larger boxes test whole cells, and each must be full. Boxes up to 135 pixels use level 1, up
	// to 519 use level 2, and larger ones use level 3. For example, a 200-pixel box gives s = 25
	// and reads 64-pixel level 2 cells.
	const uint32_t level = s <= 16 ? 1 : (s <= 64 ? 2 : 3);
	const uint32_t shift = CellShift(level);
	const int32_t round = (1 << shift) - 1;
	const OcclusionLevel& l = occlusion_levels_[level - 1];
	for (int32_t cy = box.y0 >> shift; cy < (box.y1 + round) >> shift; ++cy)
		for (int32_t cx = box.x0 >> shift; cx < (box.x1 + round) >> shift; ++cx)
			if (l.cells[cy * l.width + cx] != c_full)
				return false;
	return true;
}

// Sets each clear bit whose 4x4 block is covered in the bitmap and reports whether the cell is now
// full. Bits already set are not read again.
bool Rasterizer::UpdateOcclusionLevel1Cell(uint32_t x, uint32_t y)
{
	uint16_t& cell = OcclusionCell(1, x, y);
	for (uint32_t bit = 0; bit < 16; ++bit)
	{
		if ((cell >> bit) & 1)
			continue;
		const uint32_t block_x = x * 4 + (bit & 3);
		const uint32_t block_y = y * 4 + (bit >> 2);
		// Eight pixels share a byte, pixel x at bit x%8, so a 4-pixel block is one nibble. For
		// example, block_x = 5 is in byte 2 at shift 4, and its four rows lie occlusion_row_bytes_
		// apart.
		const uint8_t* byte = occlusion_bitmap_ + size_t(block_y * 4) * occlusion_row_bytes_ + (block_x >> 1);
		const uint32_t nibble_shift = (block_x & 1) * 4;
		bool covered = true;
		for (uint32_t row = 0; row < 4 && covered; ++row)
			covered = ((byte[row * occlusion_row_bytes_] >> nibble_shift) & 0xF) == 0xF;
		if (covered)
			cell = uint16_t(cell | (1u << bit));
	}
	return cell == c_full;
}

// Only children under a clear bit are updated, recursing down to the bitmap. A child that becomes
// full sets its bit.
bool Rasterizer::UpdateOcclusionLevel2Cell(uint32_t x, uint32_t y)
{
	uint16_t& cell = OcclusionCell(2, x, y);
	for (uint32_t bit = 0; bit < 16; ++bit)
		if (((cell >> bit) & 1) == 0 && UpdateOcclusionLevel1Cell(x * 4 + (bit & 3), y * 4 + (bit >> 2)))
			cell = uint16_t(cell | (1u << bit));
	return cell == c_full;
}

bool Rasterizer::UpdateOcclusionLevel3Cell(uint32_t x, uint32_t y)
{
	uint16_t& cell = OcclusionCell(3, x, y);
	for (uint32_t bit = 0; bit < 16; ++bit)
		if (((cell >> bit) & 1) == 0 && UpdateOcclusionLevel2Cell(x * 4 + (bit & 3), y * 4 + (bit >> 2)))
			cell = uint16_t(cell | (1u << bit));
	return cell == c_full;
}

void Rasterizer::FillOcclusionLevel1Cell(uint32_t x, uint32_t y)
{
	OcclusionCell(1, x, y) = c_full;
}

// Fills the children before marking the cell full, so the lower levels agree with it. Children
// already marked full are skipped.
void Rasterizer::FillOcclusionLevel2Cell(uint32_t x, uint32_t y)
{
	uint16_t& cell = OcclusionCell(2, x, y);
	for (uint32_t bit = 0; bit < 16; ++bit)
		if (((cell >> bit) & 1) == 0)
			FillOcclusionLevel1Cell(x * 4 + (bit & 3), y * 4 + (bit >> 2));
	cell = c_full;
}

void Rasterizer::FillOcclusionLevel3Cell(uint32_t x, uint32_t y)
{
	uint16_t& cell = OcclusionCell(3, x, y);
	for (uint32_t bit = 0; bit < 16; ++bit)
		if (((cell >> bit) & 1) == 0)
			FillOcclusionLevel2Cell(x * 4 + (bit & 3), y * 4 + (bit >> 2));
	cell = c_full;
}

// Any level above 2 is treated as level 3.
bool Rasterizer::UpdateOcclusionCell(uint32_t level, uint32_t x, uint32_t y)
{
	switch (level)
	{
	case 1: return UpdateOcclusionLevel1Cell(x, y);
	case 2: return UpdateOcclusionLevel2Cell(x, y);
	default: return UpdateOcclusionLevel3Cell(x, y);
	}
}

void Rasterizer::FillOcclusionCell(uint32_t level, uint32_t x, uint32_t y)
{
	switch (level)
	{
	case 1: FillOcclusionLevel1Cell(x, y); break;
	case 2: FillOcclusionLevel2Cell(x, y); break;
	default: FillOcclusionLevel3Cell(x, y); break;
	}
}

void Rasterizer::UpdateOcclusionHierarchy(const RasterizerVertex* vertices, uint32_t count, bool may_have_holes)
{
	const PixelBox box = GetPixelBox(vertices, count);
	if (box.x0 >= box.x1 || box.y0 >= box.y1)
		return;
	// Here s is a sixteenth of the larger side, so the update may pick a finer level than
	// IsOccluded for the same box. A 200-pixel box gives s = 12 and level 1 here, but level 2
	// there.
	const int32_t s = std::max(box.x1 - box.x0, box.y1 - box.y0) >> 4;
	const uint32_t level = s <= 16 ? 1 : (s <= 64 ? 2 : 3);
	const uint32_t shift = CellShift(level);
	const int32_t round = (1 << shift) - 1;
	// The cell box rounds outward, so every cell the pixel box touches is handled.
	const PixelBox cells{box.x0 >> shift, box.y0 >> shift, (box.x1 + round) >> shift, (box.y1 + round) >> shift};

	// Small polygons (larger side under 128 pixels) and polygons that may have holes are read from
	// the bitmap in every cell. For a polygon with holes, the edge test would mark a cell over a
	// hole as covered.
	if (s <= 7 || may_have_holes)
	{
		for (int32_t cy = cells.y0; cy < cells.y1; ++cy)
			for (int32_t cx = cells.x0; cx < cells.x1; ++cx)
				UpdateOcclusionCell(level, uint32_t(cx), uint32_t(cy));
	}
	else
		ClassifyOcclusionCells(vertices, count, level, cells);

	// The levels above the chosen one take up its newly full cells.
	PropagateOcclusion(box, level);
}

// Cells wholly inside the polygon are filled without reading the bitmap, cells
// on an edge are updated from it, cells outside are left alone.
void Rasterizer::ClassifyOcclusionCells(
	const RasterizerVertex* vertices, uint32_t count, uint32_t level, const PixelBox& cells)
{
	// Orientation from the signed area rather than from a centroid, and
	// zero-length edges (duplicate vertices) left out: their normal is undefined.
	EdgeNormal normals[c_max_polygon_vertices];
	uint32_t normal_count = 0;
	double twice_area = 0.0;
	const uint32_t n = std::min(count, c_max_polygon_vertices);
	for (uint32_t i = 0; i < n; ++i)
	{
		const RasterizerVertex& a = vertices[i];
		const RasterizerVertex& b = vertices[(i + 1) % n];
		// twice_area is the shoelace sum over the 16.16 vertices, and its sign gives the winding.
		twice_area += double(a.x) * double(b.y) - double(b.x) * double(a.y);
		const double dx = (double(b.x) - double(a.x)) / 65536.0;
		const double dy = (double(b.y) - double(a.y)) / 65536.0;
		const double length = std::sqrt(dx * dx + dy * dy);
		if (!(length > 0.0))
			continue;
		// (-dy, dx) divided by the length is the unit normal to the left of the edge, scaled to
		// 16.16. With a positive area that side faces inside, so only a negative area needs the
		// flip below.
		normals[normal_count++] = {int64_t(-dy / length * 65536.0), int64_t(dx / length * 65536.0), a.x, a.y};
	}

	// Without usable normals, every cell falls back to the bitmap read below. With more than
	// c_max_polygon_vertices vertices only the first ones were looked at, so such a polygon is
	// never classified.
	const bool usable = count <= c_max_polygon_vertices && normal_count >= 3 && twice_area != 0.0;
	if (usable && twice_area < 0.0)
		for (uint32_t i = 0; i < normal_count; ++i)
		{
			normals[i].nx = -normals[i].nx;
			normals[i].ny = -normals[i].ny;
		}

	const int64_t cell_size = int64_t(1) << CellShift(level);
	// radius is three quarters of the cell size in 16.16, just above the half-diagonal of about
	// 0.707. A 16-pixel level 1 cell gets 12 pixels against 11.3, so a centre farther than that
	// inside every edge puts the whole cell inside.
	const int64_t radius = (cell_size * 0x30000) >> 2;
	for (int32_t cy = cells.y0; cy < cells.y1; ++cy)
		for (int32_t cx = cells.x0; cx < cells.x1; ++cx)
		{
			if (!usable)
			{
				UpdateOcclusionCell(level, uint32_t(cx), uint32_t(cy));
				continue;
			}
			const int64_t centre_x = (cx * cell_size + cell_size / 2) << 16;
			const int64_t centre_y = (cy * cell_size + cell_size / 2) << 16;
			enum class Where { Inside, Edge, Outside } where = Where::Inside;
			for (uint32_t i = 0; i < normal_count && where == Where::Inside; ++i)
			{
				const EdgeNormal& e = normals[i];
				// d is the centre's signed distance from the edge line in 16.16, positive on the
				// inside.
				const int64_t d = ((e.nx * (centre_x - e.x)) >> 16) + ((e.ny * (centre_y - e.y)) >> 16);
				// A centre more than radius outside one edge puts the whole cell outside. A centre
				// within radius of an edge may be cut by it, so that cell is read from the bitmap.
				// The loop stops at the first edge that is not clearly inside.
				if (d < -radius)
					where = Where::Outside;
				else if (d <= radius)
					where = Where::Edge;
			}
			if (where == Where::Edge)
				UpdateOcclusionCell(level, uint32_t(cx), uint32_t(cy));
			else if (where == Where::Inside)
				FillOcclusionCell(level, uint32_t(cx), uint32_t(cy));
		}
}

// Walks the levels upward, so each one reads its children after they were updated. A full child
// sets the matching bit, a parent that is already full is skipped, and no bit is ever cleared.
void Rasterizer::PropagateOcclusion(const PixelBox& box, uint32_t from_level)
{
	for (uint32_t level = from_level + 1; level <= 3; ++level)
	{
		const uint32_t shift = CellShift(level);
		const int32_t round = (1 << shift) - 1;
		for (int32_t cy = box.y0 >> shift; cy < (box.y1 + round) >> shift; ++cy)
			for (int32_t cx = box.x0 >> shift; cx < (box.x1 + round) >> shift; ++cx)
			{
				uint16_t& cell = OcclusionCell(level, uint32_t(cx), uint32_t(cy));
				if (cell == c_full)
					continue;
				for (uint32_t bit = 0; bit < 16; ++bit)
					if (OcclusionCell(level - 1, uint32_t(cx * 4) + (bit & 3), uint32_t(cy * 4) + (bit >> 2)) == c_full)
						cell = uint16_t(cell | (1u << bit));
			}
	}
}

} // namespace Varkhold
