/*
 * Tests BSPTree on its own: building nodes and segments from wall lines, and WalkFrontToBack's
 * visiting order. Node index 0 stands for "none" as a root or child, so an empty tree has root 0
 * and the first real node is 1. Small fixed levels check splitter choice, collinear walls sharing
 * a node, split points and their end coordinates, and which side is walked first. A seeded random
 * test then checks, with rays cast from each camera, that a segment a ray meets nearer is always
 * visited earlier.
 */
#include "render_soft/bsp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

namespace Varkhold
{

namespace
{

using Wall = BSPTree::WallLine;

// Collects segments in the order the walk visits them.
std::vector<const BSPTree::Segment*> WalkOrder(const BSPTree& tree, const Vec2& camera)
{
	std::vector<const BSPTree::Segment*> order;
	tree.WalkFrontToBack(tree.GetRoot(), camera, [&](const BSPTree::Segment& s) { order.push_back(&s); });
	return order;
}

} // namespace

TEST(BSPTree, NoUsableWallsGiveAnEmptyTree)
{
	// Both no walls and walls of zero length give root 0 and no segments.
	for (const std::vector<Wall>& walls : {std::vector<Wall>{}, std::vector<Wall>{{{3, 3}, {3, 3}}, {{5, 1}, {5, 1}}}})
	{
		const BSPTree tree(walls);
		EXPECT_EQ(tree.GetRoot(), 0u);
		EXPECT_TRUE(WalkOrder(tree, {1, 1}).empty());
		EXPECT_TRUE(tree.GetSegments().empty());
	}
}

TEST(BSPTree, WallsOnTheSplitterLineShareItsNode)
{
	// All on y = 0: one reversed, one 0.003 off the line (within 1/256).
	const std::vector<Wall> walls = {{{0, 0}, {4, 0}}, {{10, 0}, {6, 0}}, {{2, 0.003f}, {3, 0.003f}}};
	const BSPTree tree(walls);
	ASSERT_EQ(tree.GetRoot(), 1u);
	const BSPTree::Node& root = tree.GetNodes()[1];
	EXPECT_EQ(root.segment_count, 3u);
	EXPECT_EQ(root.front, 0u);
	EXPECT_EQ(root.back, 0u);
	// The first wall is the splitter (earliest of equal scores); front is its right-hand side.
	EXPECT_FLOAT_EQ(root.a, 0.0f);
	EXPECT_FLOAT_EQ(root.b, -1.0f);
	const BSPTree::Segment& reversed = tree.GetSegments()[1];
	EXPECT_EQ(reversed.wall_index, 1u);
	EXPECT_FLOAT_EQ(reversed.first_end_coord, 1.0f);
	EXPECT_FLOAT_EQ(reversed.second_end_coord, 0.0f);
}

TEST(BSPTree, SplitWallKeepsContinuousCoordinates)
{
	// The vertical wall x = 0 cuts the wall from (-4, 1) to (4, 1) at (0, 1).
	const std::vector<Wall> walls = {{{0, -5}, {0, 5}}, {{-4, 1}, {4, 1}}};
	const BSPTree tree(walls);
	ASSERT_EQ(tree.GetSegments().size(), 3u);
	const BSPTree::Node& root = tree.GetNodes()[tree.GetRoot()];
	EXPECT_EQ(tree.GetSegments()[root.first_segment].wall_index, 0u);
	ASSERT_NE(root.front, 0u);
	ASSERT_NE(root.back, 0u);
	const BSPTree::Segment& front = tree.GetSegments()[tree.GetNodes()[root.front].first_segment];
	const BSPTree::Segment& back = tree.GetSegments()[tree.GetNodes()[root.back].first_segment];
	EXPECT_EQ(front.wall_index, 1u);
	EXPECT_EQ(back.wall_index, 1u);
	EXPECT_EQ(front.first_end, Vec2(0, 1));
	EXPECT_EQ(front.second_end, Vec2(4, 1));
	// As these values show, the coordinate is 1 at the wall's first point and 0 at its second, and
	// the cut gets 0.5, so both pieces carry one continuous range.
	EXPECT_FLOAT_EQ(front.first_end_coord, 0.5f);
	EXPECT_FLOAT_EQ(front.second_end_coord, 0.0f);
	EXPECT_EQ(back.first_end, Vec2(-4, 1));
	EXPECT_FLOAT_EQ(back.first_end_coord, 1.0f);
	EXPECT_FLOAT_EQ(back.second_end_coord, 0.5f);
}

TEST(BSPTree, WalkGoesNearSideFirstAndBackSideFromTheLine)
{
	// The middle wall splits best; the others lie on either side of it.
	const std::vector<Wall> walls = {{{2, -3}, {2, 3}}, {{0, -3}, {0, 3}}, {{-2, -3}, {-2, 3}}};
	const BSPTree tree(walls);
	ASSERT_EQ(tree.GetSegments()[tree.GetNodes()[tree.GetRoot()].first_segment].wall_index, 1u);
	const auto indices = [&](const Vec2& camera)
	{
		std::vector<uint32_t> result;
		for (const BSPTree::Segment* s : WalkOrder(tree, camera))
			result.push_back(s->wall_index);
		return result;
	};
	// From x = 5, wall 0 at x = 2 is nearest and comes first.
	EXPECT_EQ(indices({5, 0}), (std::vector<uint32_t>{0, 1, 2}));
	EXPECT_EQ(indices({-5, 0}), (std::vector<uint32_t>{2, 1, 0}));
	// The camera lies on the root's line x = 0, and the back side (x < 0, left of the upward
	// splitter) is walked first.
	EXPECT_EQ(indices({0, 7}), (std::vector<uint32_t>{2, 1, 0})); // on the line: back first
}

namespace
{

// Solves origin + t * direction = first_end + k * e by Cramer's rule. It returns t only when the
// hit is ahead of the origin (t > 0) and on the segment (0 <= k <= 1); nearly parallel rays give
// no hit.
std::optional<float> RayHit(const Vec2& origin, const Vec2& direction, const BSPTree::Segment& s)
{
	const Vec2 e = s.second_end - s.first_end;
	const float denominator = direction.x * e.y - direction.y * e.x;
	if (std::abs(denominator) < 1e-9f)
		return std::nullopt;
	const Vec2 d = s.first_end - origin;
	const float t = (d.x * e.y - d.y * e.x) / denominator;
	const float k = (d.x * direction.y - d.y * direction.x) / denominator;
	if (t <= 0.0f || k < 0.0f || k > 1.0f)
		return std::nullopt;
	return t;
}

// Uses the orientation signs of each segment's ends against the other segment.
bool SegmentsCross(const Wall& a, const Wall& b)
{
	const auto orient = [](const Vec2& p, const Vec2& q, const Vec2& r)
	{ return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
	const float d1 = orient(a.first, a.second, b.first), d2 = orient(a.first, a.second, b.second);
	const float d3 = orient(b.first, b.second, a.first), d4 = orient(b.first, b.second, a.second);
	// Only a's own orientation test is used to detect collinearity; collinear segments count as
	// crossing when their bounding boxes meet, even at a single shared point.
	if (d1 == 0 && d2 == 0) // collinear: reject any overlap
		return std::max(std::min(a.first.x, a.second.x), std::min(b.first.x, b.second.x)) <=
				std::min(std::max(a.first.x, a.second.x), std::max(b.first.x, b.second.x)) &&
			std::max(std::min(a.first.y, a.second.y), std::min(b.first.y, b.second.y)) <=
				std::min(std::max(a.first.y, a.second.y), std::max(b.first.y, b.second.y));
	// Otherwise only a strict crossing counts, so walls that merely touch at an end are kept.
	return (d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

} // namespace

// For any ray from the camera, a segment it meets nearer is visited earlier.
TEST(BSPTree, WalkIsFrontToBackForRandomLevels)
{
	// A fixed seed makes each level and camera reproducible.
	std::mt19937 random(17);
	std::uniform_int_distribution<int> cell(0, 31);
	for (int level = 0; level < 20; ++level)
	{
		std::vector<Wall> walls;
		// At most 60 walls out of 400 attempts; a candidate that crosses a kept wall is dropped.
		for (int attempt = 0; attempt < 400 && walls.size() < 60; ++attempt)
		{
			// Mostly cell-edge walls like a real level, some diagonals.
			const Vec2 a(float(cell(random)), float(cell(random)));
			Vec2 b = a;
			switch (random() % 5)
			{
			case 0: b.x += float(1 + random() % 3); break;
			case 1: b.y += float(1 + random() % 3); break;
			case 2: b.x -= float(1 + random() % 3); break;
			case 3: b.y -= float(1 + random() % 3); break;
			// Diagonal offsets are multiples of 0.75 up to 1.5 and may both be 0, giving a
			// zero-length wall; the first test shows such walls produce no segment.
			default: b = b + Vec2(float(random() % 5) - 2.0f, float(random() % 5) - 2.0f) * 0.75f; break;
			}
			const Wall wall{a, b};
			if (std::none_of(walls.begin(), walls.end(), [&](const Wall& w) { return SegmentsCross(w, wall); }))
				walls.push_back(wall);
		}
		const BSPTree tree(walls);
		for (int camera_index = 0; camera_index < 10; ++camera_index)
		{
			// Cameras range from -2 to 34, so some stand outside the 0 to 31 grid the walls start
			// from.
			const Vec2 camera(std::uniform_real_distribution<float>(-2, 34)(random),
				std::uniform_real_distribution<float>(-2, 34)(random));
			const std::vector<const BSPTree::Segment*> order = WalkOrder(tree, camera);
			// The walk must yield as many segments as the tree holds.
			ASSERT_EQ(order.size(), tree.GetSegments().size());
			for (int ray = 0; ray < 90; ++ray)
			{
				// 90 steps of 0.0698 rad cover about a full turn, starting at 0.013 rather than 0.
				const float angle = float(ray) * 0.0698f + 0.013f;
				const Vec2 direction(std::cos(angle), std::sin(angle));
				std::vector<std::pair<float, size_t>> hits;
				for (size_t i = 0; i < order.size(); ++i)
					if (const std::optional<float> t = RayHit(camera, direction, *order[i]))
						hits.emplace_back(*t, i);
				std::sort(hits.begin(), hits.end());
				for (size_t h = 1; h < hits.size(); ++h)
				{
					// Hits within 1e-3 of each other, such as at a shared wall end, are not
					// compared.
					if (hits[h].first - hits[h - 1].first > 1e-3f)
					{
						// The nearer hit must have the smaller visit index.
						ASSERT_LT(hits[h - 1].second, hits[h].second)
							<< "level " << level << " camera " << camera.x << "," << camera.y << " ray " << ray;
					}
				}
			}
		}
	}
}

} // namespace Varkhold
