// Lanczos3 rescale at the sizes the magnifier meets, and two reductions:
//   <case>_fast       the vector path this processor runs best (steady state)
//   <case>_avx2       the AVX2 kernels, also on an AVX-512 processor
//   <case>_reference  the scalar reference
//   <case>_cold       the fast path with the tap lists built afresh in every call
// Every benchmark also reports `allocs`: operator new calls per rescale.
// Report medians: --benchmark_repetitions=9 --benchmark_report_aggregates_only=true,
// or run bench/compare.sh for the side-by-side table with Pillow and OpenCV.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

#include "resample/fast_rescale.h"
#include "resample/rescale.h"
#include "resample/tap_lists.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counts every allocation of the process; the benchmark reads the count around
// its timed loop. (GCC 12 mistakes the malloc/free pairs below for mismatched ones.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace vistrel;

Bitmap Noise(int w, int h) {
    std::mt19937 rng(1);
    Bitmap image(w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < 3 * w; ++x) image.ScanLine(r)[x] = static_cast<std::uint8_t>(rng());
    return image;
}

enum class Mode { Fast, Avx2, Reference, Cold };

// Steady state, as in the magnifier: the tap lists of these sizes are cached.
// Cold: they are built afresh in every call.
void Rescale(benchmark::State& state, int sw, int sh, int dw, int dh, Mode mode) {
    const simd::Kernels* avx2 = simd::Avx2Kernels();
    if (mode != Mode::Reference && !FastRescaleName()) {
        state.SkipWithError("no vector rescale on this processor");
        return;
    }
    if (mode == Mode::Avx2 && !avx2) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    Bitmap source = Noise(sw, sh);
    Bitmap destination(dw, dh);
    auto once = [&] {
        switch (mode) {
            case Mode::Avx2: {
                const auto h = CachedTapLists(dw, sw, ScaleFactor(sw, dw), Lanczos3Kernel, 3.0f);
                const auto v = CachedTapLists(dh, sh, ScaleFactor(sh, dh), Lanczos3Kernel, 3.0f);
                detail::FastPasses(source, destination, *h, *v, *avx2);
                break;
            }
            case Mode::Reference:
                FilteredRescale(source, destination, Lanczos3Kernel, 3.0f, RescalePath::Reference);
                break;
            case Mode::Cold:
                ClearTapListCache();
                [[fallthrough]];
            case Mode::Fast:
                FilteredRescale(source, destination, Lanczos3Kernel, 3.0f, RescalePath::Fast);
                break;
        }
    };
    once();  // the first call builds what later calls reuse
    const long before = allocations.load();
    for (auto _ : state) {
        once();
        benchmark::DoNotOptimize(destination.ScanLine(0));
    }
    const long made = allocations.load() - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * dw * dh);
}

#define CASE(name, sw, sh, dw, dh)                                                \
    BENCHMARK_CAPTURE(Rescale, name##_fast, sw, sh, dw, dh, Mode::Fast)           \
        ->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK_CAPTURE(Rescale, name##_avx2, sw, sh, dw, dh, Mode::Avx2)           \
        ->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK_CAPTURE(Rescale, name##_reference, sw, sh, dw, dh, Mode::Reference) \
        ->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK_CAPTURE(Rescale, name##_cold, sw, sh, dw, dh, Mode::Cold)           \
        ->Unit(benchmark::kMillisecond)

CASE(a_168x100_to_507x308, 168, 100, 507, 308);
CASE(b_960x540_to_1920x1080, 960, 540, 1920, 1080);
CASE(c_384x216_to_1920x1080, 384, 216, 1920, 1080);
CASE(d_640x360_to_1920x1080, 640, 360, 1920, 1080);
CASE(e_1920x1080_to_640x360, 1920, 1080, 640, 360);
CASE(f_1920x1080_to_480x270, 1920, 1080, 480, 270);

}  // namespace

BENCHMARK_MAIN();
