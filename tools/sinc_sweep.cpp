// sinc_sweep: compares the kernels' sinc with one taken through the C library's
// extended sine, for every float in (0, 3.5] of both signs (about two billion
// values; a few minutes on two cores). The unit tests sample the same ground;
// this sweeps all of it. Meaningful where the C library's extended sine is good
// to its last place, as glibc's is. Prints the first differences and a count;
// exits 1 if there are any.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "resample/filters.h"

namespace {

float SincByTheCLibrary(float x) {
    if (x == 0.0f) return 1.0f;
    const long double p = static_cast<float>(3.141592653589793238462643383279502884L * x);
    return static_cast<float>(std::sin(p) / p);
}

bool Same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

int main() {
    using vistrel::NormalizedSinc;
    using vistrel::NormalizedSincExtended;
    const std::uint32_t last = std::bit_cast<std::uint32_t>(3.5f);
    std::atomic<long> extended{0}, fast{0};
    auto sweep = [&](std::uint32_t first, std::uint32_t step) {
        for (std::uint32_t bits = first; bits <= last; bits += step) {
            const float x = std::bit_cast<float>(bits);
            for (float v : {x, -x}) {
                const float want = SincByTheCLibrary(v);
                if (!Same(NormalizedSincExtended(v), want) && extended++ < 10)
                    std::printf("extended %a: %a, the C library %a\n", v, NormalizedSincExtended(v),
                                want);
                if (!Same(NormalizedSinc(v), want) && fast++ < 10)
                    std::printf("fast %a: %a, the C library %a\n", v, NormalizedSinc(v), want);
            }
        }
    };
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(sweep, 1 + t, threads);
    sweep(1, threads);
    for (std::thread& w : workers) w.join();
    std::printf("every float in (0, 3.5], both signs: %ld extended and %ld fast values differ\n",
                extended.load(), fast.load());
    return extended == 0 && fast == 0 ? 0 : 1;
}
