/*
 * Builds the grid that lists, per cell, the static walls and static models a collision or trace
 * near that cell must test. The constructor clears every list and adds all walls, then all models.
 * Each cell holds a singly linked list of nodes in one shared vector, and each addition goes to
 * the front, so a cell lists its elements newest first. Moving, breakable or unknown models go to
 * a separate list instead of into cells.
 */
#include "server/collision_index.h"

#include "server/map_data_access.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Varkhold
{

namespace
{

// Cell coordinate of a map position, kept inside the grid (non-finite values go to 0).
uint32_t ClampCell(float v)
{
	// Negative values and NaN fail this test and become cell 0.
	if (!(v >= 0.0f))
		return 0;
	// Values past the grid clamp to the last cell: 70.2 gives 63, 5.7 gives 5.
	return uint32_t(std::min(std::floor(v), float(CollisionIndex::c_size - 1)));
}

} // namespace

CollisionIndex::CollisionIndex(const MapData& map_data)
{
	// A head of -1 marks an empty cell list; adding depends on it to end each list.
	cell_heads_.fill(-1);
	for (size_t i = 0; i < map_data.static_walls.size(); ++i)
		AddWall(uint32_t(i), map_data.static_walls[i]);
	for (size_t i = 0; i < map_data.static_models.size(); ++i)
		AddModel(uint32_t(i), map_data);
}

void CollisionIndex::AddToCell(const uint32_t x, const uint32_t y, const uint16_t element_code)
{
	int32_t& head = cell_heads_[x + y * c_size];
	nodes_.push_back({element_code, head});
	// The new node becomes the head, and the old head is reached through its next link.
	head = int32_t(nodes_.size() - 1);
}

void CollisionIndex::AddWall(const uint32_t wall_index, const MapData::Wall& wall)
{
	Vec2 a = WallEnd0(wall), b = WallEnd1(wall);
	// A zero-length wall has no direction to walk and lands in no cell.
	if (a == b)
		return;
	const uint16_t code = Encode(ElementKind::StaticWall, wall_index);

	// Walk the segment along its major axis; the minor axis is taken from the
	// segment's span within each column (or row).
	const bool by_x = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
	// Swapping the coordinates lets one loop handle steep walls; AddToCell swaps them back.
	if (!by_x)
	{
		std::swap(a.x, a.y);
		std::swap(b.x, b.y);
	}
	if (a.x > b.x)
		std::swap(a, b);
	const float slope = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0.0f;
	const uint32_t first = ClampCell(a.x), last = ClampCell(b.x);
	// For a = (1.5, 2.2), b = (3.5, 2.8): slope 0.3, columns 1 to 3, with spans y 2.2..2.35,
	// 2.35..2.65 and 2.65..2.8, all in row 2.
	for (uint32_t m = first; m <= last; ++m)
	{
		const float x0 = std::max(float(m), a.x), x1 = std::min(float(m + 1), b.x);
		const float y0 = a.y + (x0 - a.x) * slope, y1 = a.y + (x1 - a.x) * slope;
		const uint32_t c0 = ClampCell(std::min(y0, y1)), c1 = ClampCell(std::max(y0, y1));
		for (uint32_t c = c0; c <= c1; ++c)
			AddToCell(by_x ? m : c, by_x ? c : m, code);
	}
}

void CollisionIndex::AddModel(const uint32_t model_index, const MapData& map_data)
{
	const MapData::StaticModel& model = map_data.static_models[model_index];
	const bool valid = model.model_id < map_data.models_description.size();
	// A model with a destruction code can change, so it is kept out of the cells, like moving
	// models and models whose id has no description.
	if (model.is_dynamic || !valid || ModelDestructionCode(map_data.models_description[model.model_id]) != 0)
	{
		unindexed_models_.push_back(uint16_t(model_index));
		return;
	}
	const float r = map_data.models_description[model.model_id].radius;
	const uint16_t code = Encode(ElementKind::StaticModel, model_index);
	// Every cell of the square from position - radius to position + radius gets the model.
	for (uint32_t y = ClampCell(model.y - r); y <= ClampCell(model.y + r); ++y)
		for (uint32_t x = ClampCell(model.x - r); x <= ClampCell(model.x + r); ++x)
			AddToCell(x, y, code);
}

} // namespace Varkhold
