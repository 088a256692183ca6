#pragma once

#include "common/vec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Varkhold
{

// Two-dimensional BSP tree over a level's static walls, giving the strict
// front-to-back order in which the software map drawer draws them.
class BSPTree
{
public:
	struct Node
	{
		float a = 0.0f; // unit normal x
		float b = 0.0f; // unit normal y
		float c = 0.0f; // a·x + b·y + c > 0 in front
		uint32_t first_segment = 0;
		uint32_t segment_count = 0;
		uint32_t front = 0; // 0 = none
		uint32_t back = 0;
	};

	struct Segment
	{
		uint32_t wall_index = 0;
		// Distances of the segment's ends from the wall's second end, over the
		// wall's length: the horizontal texture coordinate at each end.
		float second_end_coord = 0.0f;
		float first_end_coord = 1.0f;
		Vec2 first_end;
		Vec2 second_end;
	};

	// A static wall's end points; walls are indexed by their position.
	struct WallLine
	{
		Vec2 first;
		Vec2 second;
	};

	explicit BSPTree(std::span<const WallLine> walls);

	uint32_t GetRoot() const { return root_; }
	const std::vector<Node>& GetNodes() const { return nodes_; }
	const std::vector<Segment>& GetSegments() const { return segments_; }

	// Calls visitor(const Segment&) for every segment of the subtree, nearest
	// first as seen from the camera. Near subtrees recurse, the far one loops.
	template <typename Visitor>
	void WalkFrontToBack(uint32_t node_index, const Vec2& camera, Visitor&& visitor) const
	{
		while (node_index != 0)
		{
			const Node& node = nodes_[node_index];
			const bool in_front = node.a * camera.x + node.b * camera.y + node.c > 0.0f;
			const uint32_t near_child = in_front ? node.front : node.back;
			const uint32_t far_child = in_front ? node.back : node.front;
			if (near_child != 0)
				WalkFrontToBack(near_child, camera, visitor);
			for (uint32_t i = 0; i < node.segment_count; ++i)
				visitor(segments_[node.first_segment + i]);
			node_index = far_child;
		}
	}

private:
	struct BuildRecord
	{
		uint32_t wall_index;
		Vec2 first_end;
		Vec2 second_end;
	};

	uint32_t BuildNode(const std::vector<BuildRecord>& list);
	void AddCoplanarSegment(const BuildRecord& record);

	std::vector<WallLine> walls_; // kept for the build only
	std::vector<Segment> segments_;
	uint32_t root_ = 0;
	std::vector<Node> nodes_;
};

} // namespace Varkhold
