// Lanczos3 rescale at the sizes the magnifier meets, and two reductions:
//   <case>_fast       the vector path this processor runs best (steady state)
//   <case>_avx2       the AVX2 kernels, also on an AVX-512 processor
//   <case>_reference  the scalar reference
//   <case>_cold       the fast path with the tap lists built afresh in every call
// Every case also reports `allocs`, operator new calls per rescale, and `madds`,
// the float multiply-adds its tap lists call for (both passes, three channels),
// and is labelled with the extended type it computes in: x87 (long double) or
// software (-DVISTREL_SOFT_EXTENDED=ON; bench/ab.py compares two such builds).
//
// Peak/avx512 and Peak/avx2 measure how many float multiply-adds per second this
// processor's vector units can do at most (`madds_per_s`): independent chains
// of fused multiply-adds with nothing else to wait for. A case's madds divided
// by a peak is its arithmetic floor, the time no implementation of these taps
// could beat on this machine; run them beside the cases, under the same load,
// to see how far each case is from its floor (bench/compare.py does).
//
// Peak/avx512_lookup does the same with a lane lookup (a permute) before each
// multiply-add, as the horizontal pass must when it picks each tap's samples out
// of a register. Its rate bounds the horizontal multiply-adds (`hmadds`); the
// lookup floor of a case is hmadds at that rate plus the rest at the plain peak.
//
// Peak/avx512_clamp measures how many values a second can be clamped to 0..255
// and rounded (`clamps_per_s`), as both passes do to every value they make
// (`clamps`). The multiply-adds, lookups and clamps all run on the same two
// vector ports, so their times add up: `lookups` at the lookup rate, the other
// multiply-adds at the plain peak and `clamps` at the clamp rate give the
// instruction floor, below which no path with these roundings can go here
// (converting pixels and moving memory not counted).
// FilterRow/<case>/<filter> runs every row of the filter table through the fast
// path on case b, the magnifier's enlargement, where a filter's fixed per-pixel
// cost shows against its taps.
// Wide/<view>_one_thread and Wide/<view>_banded time the view of a large window
// (1900 x 1050 -> 3800 x 2100) on the calling thread alone and split into bands
// on worker threads as the magnifier runs it; both in wall time, with the CPU
// time of the whole process, so that `cpu / real` is the cores it keeps busy.
// ExtendedTaps times one extended-precision tap of the reference path.
// SourceRead/warm and SourceRead/evicted read the source of e and f, and nothing
// else: the part of those cases' time that is memory alone.
// Report medians: --benchmark_repetitions=9 --benchmark_report_aggregates_only=true,
// or run bench/compare.sh for the side-by-side table with Pillow and OpenCV.
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <random>
#include <string>
#include <vector>

#include "core/extended.h"
#include "resample/fast_rescale.h"
#include "resample/rescale.h"
#include "resample/scalar_sum.h"
#include "resample/tap_lists.h"
// Counts every allocation of the process; Rescale reads the count around its loop.
#include "tests/resample/allocation_counter.h"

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

// The taps of all lists of an axis: the multiply-adds of one line of a pass, per channel.
double AxisMadds(const TapLists& lists) {
    double taps = 0;
    for (int i = 0; i < lists.Size(); ++i) taps += lists.Count(i);
    return taps;
}

double RoundUp(int n, int m) {
    return static_cast<double>((n + m - 1) / m * m);
}

// The multiply-adds of each pass, for three channels: each work row (one per
// source row) sums the horizontal taps, each destination column the vertical ones.
double HorizontalMadds(int sw, int sh, int dw) {
    const auto h = CachedTapLists(dw, sw, ScaleFactor(sw, dw), Lanczos3Kernel, 3.0f);
    return AxisMadds(*h) * sh * 3;
}
double VerticalMadds(int sh, int dw, int dh) {
    const auto v = CachedTapLists(dh, sh, ScaleFactor(sh, dh), Lanczos3Kernel, 3.0f);
    return AxisMadds(*v) * dw * 3;
}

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
    const double hmadds = HorizontalMadds(sw, sh, dw);
    const double madds = hmadds + VerticalMadds(sh, dw, dh);
    // Enlargements pick each horizontal tap's samples out of a register with a
    // lookup; reductions filter a vector of rows per column and need none.
    const double lookups = dw > sw ? hmadds : 0;
    // Every value of both passes is clamped and rounded: each work row and each
    // destination row, three channels, in whole vectors.
    const double clamps = 3.0 * (sh * RoundUp(dw, 16) + dh * RoundUp(dw, 32));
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
    const long before = testing::AllocationCount();
    for (auto _ : state) {
        once();
        benchmark::DoNotOptimize(destination.ScanLine(0));
    }
    const long made = testing::AllocationCount() - before;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
    state.counters["madds"] = benchmark::Counter(madds);
    state.counters["hmadds"] = benchmark::Counter(hmadds);
    state.counters["lookups"] = benchmark::Counter(lookups);
    state.counters["clamps"] = benchmark::Counter(clamps);
    state.SetItemsProcessed(state.iterations() * dw * dh);
    state.SetLabel(kExtendedIsNative ? "x87" : "software extended");
}

// The fast path with row `row` of the filter table, steady state.
void FilterRow(benchmark::State& state, int sw, int sh, int dw, int dh, int row) {
    if (!FastRescaleName()) {
        state.SkipWithError("no vector rescale on this processor");
        return;
    }
    const FilterEntry& filter = kFilterTable[row];
    Bitmap source = Noise(sw, sh);
    Bitmap destination(dw, dh);
    FilteredRescale(source, destination, filter.kernel, filter.support, RescalePath::Fast);
    for (auto _ : state) {
        FilteredRescale(source, destination, filter.kernel, filter.support, RescalePath::Fast);
        benchmark::DoNotOptimize(destination.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * dw * dh);
}

// A large view in `bands` bands (0: as many as the magnifier would use here).
void Wide(benchmark::State& state, int sw, int sh, int dw, int dh, int bands) {
    const simd::Kernels* kernels = detail::BestKernels();
    if (!kernels) {
        state.SkipWithError("no vector rescale on this processor");
        return;
    }
    const auto h = CachedTapLists(dw, sw, ScaleFactor(sw, dw), Lanczos3Kernel, 3.0f);
    const auto v = CachedTapLists(dh, sh, ScaleFactor(sh, dh), Lanczos3Kernel, 3.0f);
    const int used = bands > 0 ? bands : detail::RescaleBands(dw, dh);
    Bitmap source = Noise(sw, sh);
    Bitmap destination(dw, dh);
    detail::FastPassesInBands(source, destination, *h, *v, *kernels, used);
    for (auto _ : state) {
        detail::FastPassesInBands(source, destination, *h, *v, *kernels, used);
        benchmark::DoNotOptimize(destination.ScanLine(0));
    }
    state.counters["bands"] = benchmark::Counter(used);
    state.SetItemsProcessed(state.iterations() * dw * dh);
}

// Independent accumulators: enough to keep both FMA units busy through the
// four-cycle latency of current cores, and few enough to stay in registers
// (AVX2 has 16 of them; two more hold the factors).
constexpr int kAvx512Chains = 16;
constexpr int kAvx2Chains = 12;

// (GCC 12 warns about its own AVX-512 header: the undefined vectors it returns.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Each chain starts at its own value; the chains return the sum of every lane of
// every chain, which depends on every round, so no loop can be dropped.
__attribute__((target("avx512f"))) inline void Seed(__m512 (&acc)[kAvx512Chains], float seed) {
    for (int c = 0; c < kAvx512Chains; ++c) acc[c] = _mm512_set1_ps(seed + static_cast<float>(c));
}
__attribute__((target("avx512f"))) inline float SumOfLanes(const __m512 (&acc)[kAvx512Chains]) {
    alignas(64) float lanes[16];
    float sum = 0;
    for (int c = 0; c < kAvx512Chains; ++c) {
        _mm512_store_ps(lanes, acc[c]);
        for (float x : lanes) sum += x;
    }
    return sum;
}

// `rounds` multiply-adds on each chain. acc * m + a stays near a / (1 - m), so
// no value overflows or becomes subnormal. With Lookup, each chain's lanes are
// rotated by a permute before every multiply-add: the lookup and the multiply-add
// of one horizontal tap.
template <bool Lookup>
__attribute__((target("avx512f,fma"), noinline)) float Avx512Chains(long rounds, float seed) {
    __m512 acc[kAvx512Chains];
    Seed(acc, seed);
    const __m512 m = _mm512_set1_ps(0.999f), a = _mm512_set1_ps(0.5f);
    const __m512i rotate = _mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0);
    for (long n = 0; n < rounds; ++n)
        for (int c = 0; c < kAvx512Chains; ++c)
            acc[c] = _mm512_fmadd_ps(Lookup ? _mm512_permutexvar_ps(rotate, acc[c]) : acc[c], m, a);
    return SumOfLanes(acc);
}
// `rounds` clamps to 0..255 and roundings to whole numbers on each chain: what
// each pass does to every value it makes.
__attribute__((target("avx512f"), noinline)) float Avx512ClampChains(long rounds, float seed) {
    __m512 acc[kAvx512Chains];
    Seed(acc, seed);
    const __m512 low = _mm512_setzero_ps(), high = _mm512_set1_ps(255.0f);
    for (long n = 0; n < rounds; ++n)
        for (int c = 0; c < kAvx512Chains; ++c)
            acc[c] = _mm512_roundscale_ps(_mm512_min_ps(_mm512_max_ps(acc[c], low), high),
                                          _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return SumOfLanes(acc);
}
#pragma GCC diagnostic pop

__attribute__((target("avx2,fma"), noinline)) float Avx2FmaChains(long rounds, float seed) {
    __m256 acc[kAvx2Chains];
    for (int c = 0; c < kAvx2Chains; ++c) acc[c] = _mm256_set1_ps(seed + static_cast<float>(c));
    const __m256 m = _mm256_set1_ps(0.999f), a = _mm256_set1_ps(0.5f);
    for (long n = 0; n < rounds; ++n)
        for (int c = 0; c < kAvx2Chains; ++c) acc[c] = _mm256_fmadd_ps(acc[c], m, a);
    alignas(32) float lanes[8];
    float sum = 0;
    for (int c = 0; c < kAvx2Chains; ++c) {
        _mm256_store_ps(lanes, acc[c]);
        for (float x : lanes) sum += x;
    }
    return sum;
}

enum class Isa { Avx512, Avx512Lookup, Avx512Clamp, Avx2 };

void Peak(benchmark::State& state, Isa isa) {
    __builtin_cpu_init();
    const bool avx512 = isa != Isa::Avx2;
    if (avx512 ? !__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("fma")
               : !__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        state.SkipWithError(avx512 ? "no AVX-512 on this processor" : "no AVX2 on this processor");
        return;
    }
    // Long enough that the call and the final sum cost nothing measurable.
    long rounds = 1 << 16;
    float seed = 1.0f;
    benchmark::DoNotOptimize(rounds);
    const double perRound = avx512 ? 16.0 * kAvx512Chains : 8.0 * kAvx2Chains;
    for (auto _ : state) {
        // The seed may change as far as the compiler knows, so no call is skipped.
        benchmark::DoNotOptimize(seed);
        float sum = isa == Isa::Avx512         ? Avx512Chains<false>(rounds, seed)
                    : isa == Isa::Avx512Lookup ? Avx512Chains<true>(rounds, seed)
                    : isa == Isa::Avx512Clamp  ? Avx512ClampChains(rounds, seed)
                                               : Avx2FmaChains(rounds, seed);
        benchmark::DoNotOptimize(sum);
    }
    const char* what = isa == Isa::Avx512Clamp ? "clamps" : "madds";
    state.counters[what] = benchmark::Counter(perRound * static_cast<double>(rounds));
    state.counters[std::string(what) + "_per_s"] = benchmark::Counter(
        perRound * static_cast<double>(rounds) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

// Every cache line of the 1920 x 1080 source of e and f read once: the least a
// reduction of it spends on memory. Warm, it is read again call after call as
// in the Rescale cases, and may stay in the last-level cache; evicted, a larger
// buffer is swept first (not timed), so that it comes from main memory.
void SourceRead(benchmark::State& state, bool evicted) {
    const Bitmap source = Noise(1920, 1080);
    std::vector<std::uint8_t> sweep(evicted ? std::size_t{64} << 20 : 0, 1);
    for (auto _ : state) {
        if (evicted) {
            state.PauseTiming();
            for (std::size_t i = 0; i < sweep.size(); i += 64) ++sweep[i];
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        unsigned sum = 0;
        for (int r = 0; r < source.Height(); ++r) {
            const std::uint8_t* row = source.ScanLine(r);
            for (int x = 0; x < 3 * source.Width(); x += 64) sum += row[x];
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The reference path's extended-precision tap, sum + byte * weight rounded once
// to single (detail::AddTap), one after another over 4096 taps: what each tap
// costs in the extended type this build computes in. (Lists proven exact skip it
// where that type is the software one: see detail::FilterByte.)
void ExtendedTaps(benchmark::State& state) {
    constexpr int kTaps = 4096;
    std::mt19937 rng(2);
    std::vector<std::uint8_t> bytes(kTaps);
    std::vector<float> weights(kTaps);
    for (int t = 0; t < kTaps; ++t) {
        bytes[t] = static_cast<std::uint8_t>(rng());
        weights[t] = static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 8192.0f + 1e-9f;
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (int t = 0; t < kTaps; ++t) sum = detail::AddTap(sum, bytes[t], weights[t]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTaps);
    state.SetLabel(kExtendedIsNative ? "x87" : "software extended");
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

// Names are built at start-up from the table (constant-initialized, so already there).
const bool kFilterRowsRegistered = [] {
    for (int row = 0; row < kFilterCount; ++row)
        benchmark::RegisterBenchmark(
            (std::string("FilterRow/b_960x540_to_1920x1080/") + kFilterTable[row].name).c_str(),
            FilterRow, 960, 540, 1920, 1080, row)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

BENCHMARK_CAPTURE(Wide, 3800x2100_x2_one_thread, 1900, 1050, 3800, 2100, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(Wide, 3800x2100_x2_banded, 1900, 1050, 3800, 2100, 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

BENCHMARK(ExtendedTaps)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(SourceRead, warm, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SourceRead, evicted, true)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Peak, avx512, Isa::Avx512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Peak, avx512_lookup, Isa::Avx512Lookup)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Peak, avx512_clamp, Isa::Avx512Clamp)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Peak, avx2, Isa::Avx2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
