#include "render_soft/bsp_tree.h"
#include "render_soft/surfaces_cache.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// The software map drawer's per-level and per-frame structures: the walls BSP
// tree (build and front-to-back walk) and the surfaces cache's ring.

namespace Varkhold
{

namespace
{

// A large synthetic level: walls on cell edges of a 64 × 64 grid, about the
// given number, as a maze-like level has them (many on shared lines).
std::vector<BSPTree::WallLine> MakeLevelWalls(uint32_t count)
{
	std::mt19937 random(4);
	std::vector<BSPTree::WallLine> walls;
	std::vector<bool> used(64 * 65 * 2, false);
	while (walls.size() < count)
	{
		const uint32_t x = random() % 64, y = random() % 64;
		const bool horizontal = random() % 2 == 0;
		const size_t key = (size_t(y) * 65 + x) * 2 + horizontal;
		if (used[key])
			continue;
		used[key] = true;
		const Vec2 a{float(x), float(y)};
		walls.push_back({a, horizontal ? Vec2(float(x + 1), float(y)) : Vec2(float(x), float(y + 1))});
	}
	return walls;
}

void BM_BSPTreeBuild(benchmark::State& state)
{
	const std::vector<BSPTree::WallLine> walls = MakeLevelWalls(uint32_t(state.range(0)));
	size_t segments = 0;
	for (auto _ : state)
	{
		const BSPTree tree(walls);
		segments = tree.GetSegments().size();
		benchmark::DoNotOptimize(segments);
	}
	state.counters["segments"] = double(segments);
}
BENCHMARK(BM_BSPTreeBuild)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_BSPTreeWalk(benchmark::State& state)
{
	const BSPTree tree(MakeLevelWalls(2000));
	float x = 0.5f;
	for (auto _ : state)
	{
		uint32_t visited = 0;
		tree.WalkFrontToBack(tree.GetRoot(), Vec2(x, 31.7f), [&](const BSPTree::Segment&) { ++visited; });
		benchmark::DoNotOptimize(visited);
		x = x > 63.0f ? 0.5f : x + 0.37f;
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tree.GetSegments().size()));
}
BENCHMARK(BM_BSPTreeWalk)->Unit(benchmark::kMicrosecond);

// Allocation with constant eviction: the pool of a 640 × 480 viewport cycled
// by wall and floor surfaces of every mip size.
void BM_SurfacesCacheAllocEvict(benchmark::State& state)
{
	SurfacesCache cache(640, 480);
	const uint32_t sizes[][2] = {{128, 128}, {64, 64}, {32, 32}, {8, 8}, {64, 128}, {32, 64}, {16, 32}, {16, 16}};
	std::vector<SurfacesCache::Surface*> slots(4096, nullptr);
	uint32_t i = 0;
	for (auto _ : state)
	{
		const uint32_t* size = sizes[i & 7];
		SurfacesCache::Surface*& slot = slots[i & 4095];
		if (slot != nullptr)
			slot->owner = nullptr; // the slot's previous surface is let go, as the drawer does
		cache.Alloc(size[0], size[1], &slot);
		++i;
	}
	state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SurfacesCacheAllocEvict);

} // namespace

} // namespace Varkhold

BENCHMARK_MAIN();
