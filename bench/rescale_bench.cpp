// Lanczos3 rescale at the sizes the magnifier meets, fast and reference paths.
// Report medians: --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <random>

#include "resample/rescale.h"
#include "resample/tap_lists.h"

namespace {

using namespace vistrel;

Bitmap Noise(int w, int h) {
    std::mt19937 rng(1);
    Bitmap image(w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < 3 * w; ++x) image.ScanLine(r)[x] = static_cast<std::uint8_t>(rng());
    return image;
}

// Steady state, as in the magnifier: the tap lists of these sizes are cached.
// With `cold` they are built afresh in every call.
void Rescale(benchmark::State& state, int sw, int sh, int dw, int dh, RescalePath path,
             bool cold = false) {
    if (path == RescalePath::Fast && !FastRescaleName()) {
        state.SkipWithError("no vector rescale on this processor");
        return;
    }
    Bitmap source = Noise(sw, sh);
    Bitmap destination(dw, dh);
    for (auto _ : state) {
        if (cold) ClearTapListCache();
        FilteredRescale(source, destination, Lanczos3Kernel, 3.0f, path);
        benchmark::DoNotOptimize(destination.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * dw * dh);
}

#define CASE(name, sw, sh, dw, dh)                                                       \
    BENCHMARK_CAPTURE(Rescale, name##_fast, sw, sh, dw, dh, RescalePath::Fast)           \
        ->Unit(benchmark::kMillisecond);                                                 \
    BENCHMARK_CAPTURE(Rescale, name##_reference, sw, sh, dw, dh, RescalePath::Reference) \
        ->Unit(benchmark::kMillisecond)

CASE(a_168x100_to_507x308, 168, 100, 507, 308);
BENCHMARK_CAPTURE(Rescale, a_cold_fast, 168, 100, 507, 308, RescalePath::Fast, true)
    ->Unit(benchmark::kMillisecond);
CASE(b_960x540_to_1920x1080, 960, 540, 1920, 1080);
CASE(c_384x216_to_1920x1080, 384, 216, 1920, 1080);
CASE(d_640x360_to_1920x1080, 640, 360, 1920, 1080);
BENCHMARK_CAPTURE(Rescale, b_cold_fast, 960, 540, 1920, 1080, RescalePath::Fast, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
