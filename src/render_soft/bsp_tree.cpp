/*
 * Builds a two-dimensional BSP tree over wall segments. The constructor drops walls with
 * non-finite ends and passes the rest to BuildNode. BuildNode recursively picks a splitting line
 * through one of the walls, stores the walls lying on it as the node's segments, cuts crossing
 * walls at the line, and recurses into the front and back lists. Nodes and segments live in flat
 * vectors addressed by index, with node 0 meaning no child. Each node's segments are contiguous
 * because they are all appended before its children are built.
 */
#include "render_soft/bsp_tree.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Varkhold
{

namespace
{

// Distances within this tolerance of a line count as lying on it.
constexpr float c_epsilon = 1.0f / 256.0f;

enum class Side
{
	Coplanar,
	Front,
	Back,
	Split,
};

struct Line
{
	Vec2 normal;
	float distance;

	float SignedDistance(const Vec2& p) const { return Dot(normal, p) - distance; }
};

// s0 and s1 are the signed distances of a segment's two ends from the line.
Side Classify(float s0, float s1)
{
	if (std::abs(s0) <= c_epsilon && std::abs(s1) <= c_epsilon)
		return Side::Coplanar;
	if (s0 > c_epsilon && s1 > c_epsilon)
		return Side::Front;
	if (s0 < -c_epsilon && s1 < -c_epsilon)
		return Side::Back;
	if ((s0 > c_epsilon && s1 < -c_epsilon) || (s0 < -c_epsilon && s1 > c_epsilon))
		return Side::Split;
	// One end lies on the line: the other end decides.
	const float other = std::abs(s0) <= c_epsilon ? s1 : s0;
	return other > c_epsilon ? Side::Front : Side::Back;
}

} // namespace

BSPTree::BSPTree(std::span<const WallLine> walls) : walls_(walls.begin(), walls.end())
{
	nodes_.emplace_back(); // placeholder: index 0 marks a missing child
	std::vector<BuildRecord> records;
	records.reserve(walls_.size());
	for (uint32_t i = 0; i < walls_.size(); ++i)
	{
		const WallLine& wall = walls_[i];
		// Walls with non-finite ends cannot be placed on either side of anything.
		if (!std::isfinite(wall.first.x) || !std::isfinite(wall.first.y) || !std::isfinite(wall.second.x) ||
			!std::isfinite(wall.second.y))
			continue;
		records.push_back({i, wall.first, wall.second});
	}
	// With no usable walls, the root is 0 and the tree is empty.
	root_ = BuildNode(records);
	walls_.clear();
	walls_.shrink_to_fit();
}

uint32_t BSPTree::BuildNode(const std::vector<BuildRecord>& list)
{
	// The splitter: fewest splits and coplanar walls consumed, balance between
	// the sides; the earliest candidate wins ties.
	int32_t best_score = std::numeric_limits<int32_t>::max();
	Line best_line{};
	bool found = false;
	for (const BuildRecord& candidate : list)
	{
		const Vec2 direction = candidate.second_end - candidate.first_end;
		// Written as a negated comparison so that zero-length and NaN directions are both skipped.
		// If every candidate is skipped, no node is made and 0 is returned.
		if (!(direction.SquareLength() > 0.0f))
			continue;
		const float length = direction.Length();
		// The normal is the direction turned a quarter: direction (1, 0) gives normal (0, −1).
		const Line line{Vec2(direction.y, -direction.x) / length, 0.0f};
		const Line placed{line.normal, Dot(line.normal, candidate.first_end)};
		int32_t front = 0, back = 0, split = 0, coplanar = 0;
		for (const BuildRecord& record : list)
		{
			// The candidate itself always counts as coplanar, even though its ends lie exactly on
			// the line.
			const Side side = &record == &candidate
				? Side::Coplanar
				: Classify(placed.SignedDistance(record.first_end), placed.SignedDistance(record.second_end));
			front += side == Side::Front;
			back += side == Side::Back;
			split += side == Side::Split;
			coplanar += side == Side::Coplanar;
		}
		// Example: 5 in front, 3 behind, 1 split and 2 coplanar score |5 − 3| + 2 − 4 = 0; lower
		// is better.
		const int32_t score = std::abs(front - back) + 2 * split - 2 * coplanar;
		if (score < best_score)
		{
			best_score = score;
			best_line = placed;
			found = true;
		}
	}
	if (!found)
		return 0;

	const uint32_t node_index = uint32_t(nodes_.size());
	{
		Node node;
		node.a = best_line.normal.x;
		node.b = best_line.normal.y;
		// With c = −distance, a·x + b·y + c equals the line's SignedDistance.
		node.c = -best_line.distance;
		node.first_segment = uint32_t(segments_.size());
		nodes_.push_back(node);
	}

	std::vector<BuildRecord> front_list, back_list;
	for (const BuildRecord& record : list)
	{
		const float s0 = best_line.SignedDistance(record.first_end);
		const float s1 = best_line.SignedDistance(record.second_end);
		switch (Classify(s0, s1))
		{
		case Side::Coplanar:
			AddCoplanarSegment(record);
			++nodes_[node_index].segment_count;
			break;
		case Side::Front: front_list.push_back(record); break;
		case Side::Back: back_list.push_back(record); break;
		case Side::Split:
		{
			// Example: s0 = 2 and s1 = −6 give t = 0.25, so the cut lies a quarter of the way from
			// the first end.
			const float t = s0 / (s0 - s1);
			const Vec2 cut = record.first_end + t * (record.second_end - record.first_end);
			const BuildRecord first_part{record.wall_index, record.first_end, cut};
			const BuildRecord second_part{record.wall_index, cut, record.second_end};
			(s0 > s1 ? front_list : back_list).push_back(first_part);
			(s0 > s1 ? back_list : front_list).push_back(second_part);
			break;
		}
		}
	}

	const uint32_t front = front_list.empty() ? 0 : BuildNode(front_list);
	const uint32_t back = back_list.empty() ? 0 : BuildNode(back_list);
	nodes_[node_index].front = front; // by index: the recursion may have moved the vector
	nodes_[node_index].back = back;
	return node_index;
}

void BSPTree::AddCoplanarSegment(const BuildRecord& record)
{
	// Reads the wall's full extent, so split pieces still measure against the whole wall.
	const WallLine& wall = walls_[record.wall_index];
	Segment segment;
	segment.wall_index = record.wall_index;
	segment.first_end = record.first_end;
	segment.second_end = record.second_end;
	const float square_length = (wall.second - wall.first).SquareLength();
	// A zero-length wall keeps the default coordinates of 1 and 0.
	if (square_length > 0.0f)
	{
		const float length = std::sqrt(square_length);
		// Example: wall (0,0)–(4,0) with a piece (0,0)–(2,0) gives a first coordinate of 1 and a
		// second of 0.5.
		segment.first_end_coord = (record.first_end - wall.second).Length() / length;
		segment.second_end_coord = (record.second_end - wall.second).Length() / length;
	}
	segments_.push_back(segment);
}

} // namespace Varkhold
