#include "system/frame_scaling.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// One software frame enlarged into the window surface: the per-frame cost of
// presenting through the surface at a pixel size above 1.
void BM_ScaleFrameToSurface(benchmark::State& state)
{
	const uint32_t pixel_size = uint32_t(state.range(0));
	const uint32_t surface_width = 1920, surface_height = 1080;
	const uint32_t frame_width = surface_width / pixel_size, frame_height = surface_height / pixel_size;
	const uint32_t row_length = (frame_width + 3) & ~3u;
	std::vector<uint32_t> frame(size_t(row_length) * frame_height, 0x00406080);
	std::vector<uint32_t> surface(size_t(surface_width) * surface_height);

	for (auto _ : state)
	{
		Varkhold::ScaleFrameToSurface({frame, frame_width, frame_height, row_length}, pixel_size, {surface, surface_width, surface_height, surface_width});
		benchmark::DoNotOptimize(surface.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(surface.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_ScaleFrameToSurface)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

} // namespace

BENCHMARK_MAIN();
