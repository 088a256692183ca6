#include "render_soft/rasterizer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

// Fill rate, triangle throughput and hierarchy rebuilds of the software rasterizer.

namespace Varkhold
{

namespace
{

using namespace TexturedModes;

int32_t Fx(double value)
{
	return int32_t(value * 65536.0);
}

struct Frame
{
	uint32_t width, height;
	std::vector<uint32_t> pixels;
	Rasterizer rasterizer;
	std::vector<uint32_t> texture;

	Frame(uint32_t w, uint32_t h)
		: width(w), height(h), pixels(size_t(w) * h, 0), rasterizer(w, h, w, pixels.data()), texture(128 * 128)
	{
		for (uint32_t i = 0; i < texture.size(); ++i)
			texture[i] = 0xFF000000u | (i * 2654435761u >> 8);
		rasterizer.SetTexture(128, 128, texture.data());
		rasterizer.ClearDepthBuffer();
		rasterizer.ClearOcclusionBuffer();
	}
};

// Vertical strips 64 pixels wide covering the whole frame, each a wall seen at
// an angle: depth grows across it, the texture repeats along it.
std::vector<std::array<RasterizerVertex, 4>> MakeWallStrips(uint32_t width, uint32_t height)
{
	std::vector<std::array<RasterizerVertex, 4>> strips;
	for (uint32_t x = 0; x < width; x += 64)
	{
		const double x0 = x, x1 = std::min(width, x + 64);
		const double z0 = 1.5 + (x % 256) / 64.0, z1 = z0 + 1.0;
		const double y0 = 0, y1 = height;
		strips.push_back({RasterizerVertex{Fx(x0), Fx(y0), Fx(0), Fx(0), Fx(z0)},
			RasterizerVertex{Fx(x1), Fx(y0), Fx(128), Fx(0), Fx(z1)},
			RasterizerVertex{Fx(x1), Fx(y1), Fx(128), Fx(127), Fx(z1)},
			RasterizerVertex{Fx(x0), Fx(y1), Fx(0), Fx(127), Fx(z0)}});
	}
	return strips;
}

// Static walls: occlusion-tested perspective spans writing depth and occlusion.
void BM_PerspectiveWallSpans(benchmark::State& state)
{
	Frame frame(uint32_t(state.range(0)), uint32_t(state.range(1)));
	const auto strips = MakeWallStrips(frame.width, frame.height);
	for (auto _ : state)
	{
		frame.rasterizer.ClearOcclusionBuffer();
		for (const auto& strip : strips)
			frame.rasterizer.DrawPerspectiveTexturedPolygon<c_static_wall>(strip.data(), 4, true);
		benchmark::DoNotOptimize(frame.pixels.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * frame.width * frame.height);
	state.counters["Mpixel/s"] =
		benchmark::Counter(double(state.iterations()) * frame.width * frame.height / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerspectiveWallSpans)->Args({640, 480})->Args({1920, 1080});

// Right triangles of about the given area at random places and depths.
std::vector<std::array<RasterizerVertex, 3>> MakeTriangles(uint32_t width, uint32_t height, double area)
{
	std::mt19937 random(1);
	const double leg = std::sqrt(2.0 * area);
	std::uniform_real_distribution<double> x(0.0, width - leg - 1), y(0.0, height - leg - 1), z(1.0, 30.0);
	std::vector<std::array<RasterizerVertex, 3>> triangles(4096);
	for (auto& t : triangles)
	{
		const double x0 = x(random), y0 = y(random), z0 = z(random);
		t = {RasterizerVertex{Fx(x0), Fx(y0), Fx(3), Fx(3), Fx(z0)},
			RasterizerVertex{Fx(x0 + leg), Fx(y0), Fx(40), Fx(5), Fx(z0 * 1.05)},
			RasterizerVertex{Fx(x0), Fx(y0 + leg), Fx(6), Fx(50), Fx(z0 * 1.1)}};
	}
	return triangles;
}

template <bool perspective>
void BM_ModelTriangles(benchmark::State& state)
{
	Frame frame(640, 480);
	frame.rasterizer.SetLight(0x12000);
	const auto triangles = MakeTriangles(640, 480, double(state.range(0)));
	for (auto _ : state)
	{
		// The depth buffer is cleared per batch of 4096 so that most pixels pass the depth test.
		frame.rasterizer.ClearDepthBuffer();
		for (const auto& t : triangles)
			if constexpr (perspective)
				frame.rasterizer.DrawPerspectiveTexturedTriangle<c_model>(t.data());
			else
				frame.rasterizer.DrawAffineTexturedTriangle<c_model>(t.data());
		benchmark::DoNotOptimize(frame.pixels.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(triangles.size()));
}
BENCHMARK(BM_ModelTriangles<false>)->Name("BM_AffineTriangles")->Arg(16)->Arg(100);
BENCHMARK(BM_ModelTriangles<true>)->Name("BM_PerspectiveTriangles")->Arg(16)->Arg(100);

void BM_BuildDepthHierarchy(benchmark::State& state)
{
	Frame frame(uint32_t(state.range(0)), uint32_t(state.range(1)));
	std::mt19937 random(2);
	uint16_t* const depth = frame.rasterizer.GetDepthBuffer();
	for (size_t i = 0; i < size_t(frame.rasterizer.GetDepthRowWidth()) * frame.height; ++i)
		depth[i] = uint16_t(random());
	for (auto _ : state)
	{
		frame.rasterizer.BuildDepthHierarchy();
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_BuildDepthHierarchy)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The occlusion clear, and the clear followed by the worst update: the whole
// hierarchy brought up to date from the bitmap, as for a wall with holes
// covering the screen.
void BM_OcclusionHierarchyRebuild(benchmark::State& state)
{
	Frame frame(uint32_t(state.range(0)), uint32_t(state.range(1)));
	const bool update = state.range(2) != 0;
	const int32_t w = Fx(frame.width), h = Fx(frame.height);
	const RasterizerVertex screen[4] = {{0, 0, 0, 0, Fx(2)}, {w, 0, 0, 0, Fx(2)}, {w, h, 0, 0, Fx(2)}, {0, h, 0, 0, Fx(2)}};
	for (auto _ : state)
	{
		frame.rasterizer.ClearOcclusionBuffer();
		if (update)
			frame.rasterizer.UpdateOcclusionHierarchy(screen, 4, true);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_OcclusionHierarchyRebuild)
	->ArgNames({"w", "h", "update"})
	->Args({640, 480, 0})
	->Args({640, 480, 1})
	->Args({1920, 1080, 0})
	->Args({1920, 1080, 1})
	->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace Varkhold

BENCHMARK_MAIN();
