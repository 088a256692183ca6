// Frames of the software map drawer on a large synthetic level: a maze of about
// 1,500 walls with floors, ceilings, open sky, 50 models and 30 sprites, seen
// along a fixed camera path at several resolutions.

#include "bench_color_table.h"
#include "client/map_state.h"
#include "client/movement_controller.h"
#include "common/settings.h"
#include "render_soft/map_drawer_soft.h"
#include "resources/game_resources.h"
#include "resources/map_loader.h"
#include "resources/vfs.h"

#include "sample_data/sample_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <vector>

// Allocation counting: the frame must not allocate once warmed up. The
// replacements pair malloc with free, which GCC cannot see through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> g_allocated_bytes{0};

// Every request made through this replacement adds its size to g_allocated_bytes, and that
// includes arrays, because the default operator new[] forwards here. Nothing is ever taken back
// off the counter, so it only grows. The difference between two readings is therefore the bytes
// asked for in between, not the net memory held.
void* operator new(size_t size)
{
	g_allocated_bytes += size;
	// A zero-byte request still asks malloc for one byte, because malloc(0) may return null, which
	// would wrongly be read as failure. A real failure throws bad_alloc, as plain new must.
	if (void* p = std::malloc(size != 0 ? size : 1))
		return p;
	throw std::bad_alloc();
}
// Both the unsized and the sized delete are replaced, so that every block obtained from malloc
// above is returned through free and none reaches the default deallocator.
void operator delete(void* p) noexcept
{
	std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
	std::free(p);
}

namespace Varkhold
{
namespace
{

// 21 cells of 3 units span 63 map units, which keeps the maze inside the 64 × 64 floor and ceiling
// grid filled below.
constexpr int c_maze_cells = 21; // maze cells of 3 × 3 map cells
constexpr float c_maze_step = 3.0f;

struct Scene
{
	std::shared_ptr<Vfs> vfs;
	GameResourcesConstPtr resources;
	std::shared_ptr<const MapData> map;
	std::vector<Vec2> path; // maze cell centres, one step apart
	// There is one yaw per entry of path, at the same index, once BuildScene has replaced path
	// with camera positions.
	std::vector<float> yaws;
};

// The eight light values rise from 120 to 225 in steps of 15. The texture span of 1 matches the
// unit-long pieces that AddLongWall cuts.
void AddWall(MapData& map, float x0, float y0, float x1, float y1, uint8_t texture)
{
	MapData::Wall wall{};
	wall.x0 = x0, wall.y0 = y0, wall.x1 = x1, wall.y1 = y1;
	wall.texture_span = 1.0f;
	wall.texture_id = texture;
	for (uint32_t i = 0; i < 8; ++i)
		wall.lights[i] = uint8_t(120 + 15 * i);
	map.static_walls.push_back(wall);
}

// A wall of whole cells, cut into unit pieces as level files have them.
void AddLongWall(MapData& map, Vec2 a, Vec2 b, uint8_t texture)
{
	// d is one third of the edge. For example, a = (3,0) and b = (3,3) give d = (0,1) and three
	// pieces: (3,0)-(3,1), (3,1)-(3,2) and (3,2)-(3,3).
	const Vec2 d = (b - a) / c_maze_step;
	for (int i = 0; i < int(c_maze_step); ++i)
	{
		const Vec2 p0 = a + d * float(i), p1 = a + d * float(i + 1);
		AddWall(map, p0.x, p0.y, p1.x, p1.y, texture);
	}
}

// The loaded level is copied into a new MapData, so every edit below goes to this copy. The copy
// keeps the loaded textures and model descriptions but loses its own walls, models, items and
// monsters.
Scene BuildScene()
{
	Scene scene;
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "varkhold_map_drawer_soft_bench";
	std::filesystem::create_directories(dir);
	const std::string archive = (dir / "DRK.BIN").string();
	SampleData::WriteArchive(archive);
	scene.vfs = std::make_shared<Vfs>(archive.c_str(), nullptr);
	scene.resources = LoadGameResources(scene.vfs);
	MapLoader loader(scene.vfs);
	auto map = std::make_shared<MapData>(*loader.LoadMap(1));

	// Two-sided copies of the level's first wall textures.
	for (uint32_t i = 0; i < 4; ++i)
		map->walls_textures[100 + i] = map->walls_textures[1 + i];
	map->static_walls.clear();
	map->dynamic_walls.clear();
	map->static_models.clear();
	map->items.clear();
	map->monsters.clear();

	// Depth-first maze over 21 × 21 cells: walls stand where no passage was cut.
	std::mt19937 random(1234);
	// This is a recursive backtracker kept on an explicit stack. The top cell is appended to path
	// on every pass, including when the walk steps back after a pop, so consecutive entries are
	// always neighbouring cells. Over 441 cells there are 440 pushes and 441 pops, so path gets
	// 881 entries.
	std::vector<bool> visited(c_maze_cells * c_maze_cells, false);
	std::vector<bool> open_east(c_maze_cells * c_maze_cells, false), open_north(c_maze_cells * c_maze_cells, false);
	std::vector<int> stack{0};
	visited[0] = true;
	while (!stack.empty())
	{
		const int cell = stack.back();
		const int x = cell % c_maze_cells, y = cell / c_maze_cells;
		scene.path.push_back(Vec2((float(x) + 0.5f) * c_maze_step, (float(y) + 0.5f) * c_maze_step));
		int options[4], count = 0;
		if (x > 0 && !visited[cell - 1]) options[count++] = cell - 1;
		if (x + 1 < c_maze_cells && !visited[cell + 1]) options[count++] = cell + 1;
		if (y > 0 && !visited[cell - c_maze_cells]) options[count++] = cell - c_maze_cells;
		if (y + 1 < c_maze_cells && !visited[cell + c_maze_cells]) options[count++] = cell + c_maze_cells;
		if (count == 0)
		{
			stack.pop_back();
			continue;
		}
		const int next = options[random() % uint32_t(count)];
		// open_east[c] removes the wall between c and c + 1, and open_north[c] the wall between c
		// and c + 21. A move west or south therefore marks the flag on the target cell.
		if (next == cell + 1) open_east[cell] = true;
		if (next == cell - 1) open_east[next] = true;
		if (next == cell + c_maze_cells) open_north[cell] = true;
		if (next == cell - c_maze_cells) open_north[next] = true;
		visited[next] = true;
		stack.push_back(next);
	}
	// Each cell adds its east and north edges. West and south edges are added only on the first
	// column and row, so no shared edge is added twice. The east edge of the last column is never
	// opened, since no step goes past it. A spanning tree leaves 840 − 440 = 400 inner walls, plus
	// 84 border walls, making 484 long walls, or 1,452 unit pieces.
	for (int y = 0; y < c_maze_cells; ++y)
		for (int x = 0; x < c_maze_cells; ++x)
		{
			const int cell = x + y * c_maze_cells;
			const float x0 = float(x) * c_maze_step, y0 = float(y) * c_maze_step;
			const float x1 = x0 + c_maze_step, y1 = y0 + c_maze_step;
			// Textures 100 to 103 cycle along the diagonals: cell (1,2) gets 103 and cell (2,2)
			// gets 100.
			const uint8_t texture = uint8_t(100 + (x + y) % 4);
			if (!open_east[cell])
				AddLongWall(*map, Vec2(x1, y0), Vec2(x1, y1), texture);
			if (!open_north[cell])
				AddLongWall(*map, Vec2(x0, y1), Vec2(x1, y1), texture);
			if (x == 0)
				AddLongWall(*map, Vec2(x0, y0), Vec2(x0, y1), texture);
			if (y == 0)
				AddLongWall(*map, Vec2(x0, y0), Vec2(x1, y0), texture);
		}

	// Floors everywhere; every third maze cell open to the sky.
	for (int y = 0; y < 64; ++y)
		for (int x = 0; x < 64; ++x)
		{
			// Each texture is chosen per 3 × 3 block, so a maze cell has one floor texture.
			map->floor_textures[x + 64 * y] = uint8_t((x / 3 + y / 3) % 6);
			// A block (bx, by) is open when (bx + 2·by) % 3 == 0. For example, (0,0) and (1,1) are
			// open, while (1,0) is not.
			const bool open = ((x / 3) + 2 * (y / 3)) % 3 == 0;
			map->ceiling_textures[x + 64 * y] = open ? MapData::c_empty_floor_texture_id : 10;
		}

	// 50 models and 30 sprites along the path.
	std::vector<uint8_t> solid_kinds, sprite_kinds;
	// A kind counts as a sprite here when its params[0] is above zero. If the level has none, a
	// blank description with params[0] = 1 and an empty Model are appended, so the 30 sprite
	// placements have a kind to use.
	for (size_t i = 0; i < map->models_description.size(); ++i)
		(map->models_description[i].params[0] > 0 ? sprite_kinds : solid_kinds).push_back(uint8_t(i));
	if (sprite_kinds.empty())
	{
		MapData::ModelDescription description{};
		description.params[0] = 1;
		map->models_description.push_back(description);
		map->models.push_back(Model{});
		sprite_kinds.push_back(uint8_t(map->models_description.size() - 1));
	}
	for (uint32_t i = 0; i < 80; ++i)
	{
		// A stride of 37 scatters the 80 placements along the 881-entry path. The (0.8, 0.6)
		// offset moves each object off the cell centre the camera passes through.
		const Vec2 p = scene.path[(i * 37) % scene.path.size()] + Vec2(0.8f, 0.6f);
		const std::vector<uint8_t>& kinds = i < 50 ? solid_kinds : sprite_kinds;
		map->static_models.push_back({p.x, p.y, float(i), kinds[i % kinds.size()], 7, 0});
	}
	scene.map = map;

	// The camera walks the maze's visiting order at 3/8 cell per frame, looking where it goes.
	std::vector<Vec2> cells = std::move(scene.path);
	scene.path.clear();
	for (size_t i = 0; i + 1 < cells.size(); ++i)
	{
		const Vec2 d = cells[i + 1] - cells[i];
		const float yaw = std::atan2(-d.x, d.y);
		for (uint32_t k = 0; k < 8; ++k)
		{
			scene.path.push_back(cells[i] + d * (float(k) / 8.0f));
			scene.yaws.push_back(yaw);
		}
	}
	return scene;
}

const Scene& GetScene()
{
	// The scene is built on first use only. Both benchmarks and every argument set then share it,
	// and the temporary archive is written once per run.
	static const Scene scene = BuildScene();
	return scene;
}

void BM_MapDrawerSoftFrame(benchmark::State& state)
{
	const Scene& scene = GetScene();
	const uint32_t width = uint32_t(state.range(0)), height = uint32_t(state.range(1));
	std::vector<uint32_t> pixels(size_t(width) * height, 0);
	Settings settings("map_drawer_soft_bench.cfg");
	RenderingContextSoft context;
	context.viewport_size = {width, height};
	context.row_length = width;
	context.pixels = pixels.data();
	context.color_table = MakeBenchColorTable(scene.resources->palette);
	MapDrawerSoft drawer(settings, scene.resources, context);
	drawer.SetMap(scene.map);
	// The map state is built at Time() and nothing is fed into it, so the frames draw only the
	// level's static content.
	const MapState map_state(scene.map, scene.resources, Time());

	// One camera per path step, built before timing.
	struct View
	{
		Mat4 view;
		Vec3 position;
		ViewClipPlanes planes;
	};
	std::vector<View> views;
	for (size_t i = 0; i < scene.path.size(); ++i)
	{
		MovementController controller(settings, Vec3(0.0f, 0.0f, scene.yaws[i]), float(width) / float(height));
		View view;
		view.position = Vec3(scene.path[i], 0.75f);
		view.view = controller.GetViewRotationAndProjectionMatrix();
		controller.GetViewClipPlanes(view.position, view.planes);
		views.push_back(view);
	}
	// Warm the surfaces cache and scratch storage; the timed frames walk on from the start.
	for (size_t i = 0; i < std::min<size_t>(views.size(), 64); ++i)
		drawer.Draw(map_state, views[i].view, views[i].position, views[i].planes, 0);

	// Per-pass times are summed across frames and divided by the frame count at the end. The names
	// array below needs one entry per pass, in the FrameStats order.
	uint64_t pass_ns[MapDrawerSoft::FrameStats::PassCount]{};
	uint64_t submitted = 0, occluded = 0, lookups = 0, builds = 0, frames = 0;
	uint64_t allocated = 0;
	size_t step = 0;
	for (auto _ : state)
	{
		const View& view = views[step++ % views.size()];
		// The counter is read around Draw alone, so only bytes requested by the frame are added,
		// and never those of the benchmark loop.
		const uint64_t allocated_before_frame = g_allocated_bytes;
		drawer.Draw(map_state, view.view, view.position, view.planes, 0);
		allocated += g_allocated_bytes - allocated_before_frame;
		benchmark::DoNotOptimize(pixels.data());
		const MapDrawerSoft::FrameStats& stats = drawer.GetFrameStats();
		for (uint32_t p = 0; p < MapDrawerSoft::FrameStats::PassCount; ++p)
			pass_ns[p] += stats.pass_nanoseconds[p];
		submitted += stats.walls_submitted + stats.floors_submitted;
		occluded += stats.walls_occluded + stats.floors_occluded;
		lookups += stats.surface_lookups;
		builds += stats.surface_builds;
		++frames;
	}
	// The floor of 1 keeps the averages from dividing by zero when no iteration ran.
	const double n = double(std::max<uint64_t>(frames, 1));
	const char* const names[] = {"walls_us", "floors_us", "sky_depth_us", "models_us", "shadows_us", "sprites_us"};
	for (uint32_t p = 0; p < MapDrawerSoft::FrameStats::PassCount; ++p)
		state.counters[names[p]] = double(pass_ns[p]) / n / 1000.0;
	state.counters["rejected_by_occlusion"] = double(occluded) / n;
	state.counters["polygons_submitted"] = double(submitted) / n;
	// For example, 1,000 lookups with 50 builds give 0.95. A run with no lookups reports 1.0.
	state.counters["cache_hit_rate"] = lookups != 0 ? 1.0 - double(builds) / double(lookups) : 1.0;
	state.counters["surface_builds"] = double(builds) / n;
	state.counters["bytes_allocated_per_frame"] = double(allocated) / n;
	// kIsRate makes the library divide by elapsed time. For example, 1,000 frames at 640 × 480 are
	// 307.2 Mpix, which over 2 s reads 153.6.
	state.counters["Mpix_per_s"] =
		benchmark::Counter(double(width) * height * double(frames) / 1.0e6, benchmark::Counter::kIsRate);
	state.counters["walls"] = double(scene.map->static_walls.size());
}
BENCHMARK(BM_MapDrawerSoftFrame)
	->Args({320, 200})
	->Args({640, 480})
	->Args({1280, 720})
	->Args({1920, 1080})
	->Unit(benchmark::kMillisecond);

// The drawer has no map before the first iteration, and each later SetMap replaces the previous
// copy, so the timing covers both the first load and the repeated replacement.
void BM_MapDrawerSoftSetMap(benchmark::State& state)
{
	const Scene& scene = GetScene();
	std::vector<uint32_t> pixels(640 * 480, 0);
	Settings settings("map_drawer_soft_bench.cfg");
	RenderingContextSoft context;
	context.viewport_size = {640, 480};
	context.row_length = 640;
	context.pixels = pixels.data();
	context.color_table = MakeBenchColorTable(scene.resources->palette);
	MapDrawerSoft drawer(settings, scene.resources, context);
	for (auto _ : state)
	{
		// A copy is a new level to the drawer; the copy is not timed.
		state.PauseTiming();
		auto map = std::make_shared<MapData>(*scene.map);
		state.ResumeTiming();
		drawer.SetMap(map);
	}
}
BENCHMARK(BM_MapDrawerSoftSetMap)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Varkhold

BENCHMARK_MAIN();
