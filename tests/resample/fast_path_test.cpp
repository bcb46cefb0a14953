// The vector implementation must give the reference implementation's bytes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "resample/fast_rescale.h"
#include "resample/rescale.h"
#include "tests/resample/image_helpers.h"

namespace vistrel {
namespace {

std::vector<const simd::Kernels*> KernelSetsOfThisProcessor() {
    std::vector<const simd::Kernels*> sets;
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (avx2 && __builtin_cpu_supports("avx512f")) sets.push_back(simd::Avx512Kernels());
    if (avx2) sets.push_back(simd::Avx2Kernels());
    return sets;
}

Bitmap RunFast(Bitmap source, int dw, int dh, const FilterEntry& f, const simd::Kernels& k) {
    Bitmap destination(dw, dh);
    const TapLists h =
        BuildTapLists(dw, source.Width(), ScaleFactor(source.Width(), dw), f.Kernel, f.Support);
    const TapLists v =
        BuildTapLists(dh, source.Height(), ScaleFactor(source.Height(), dh), f.Kernel, f.Support);
    detail::FastPasses(source, destination, h, v, k);
    return destination;
}

TEST(FastRescale, MatchesReferenceOnRandomCases) {
    const auto sets = KernelSetsOfThisProcessor();
    if (sets.empty()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> sourceSize(1, 64), destinationSize(2, 200);
    int compared = 0;
    for (int n = 0; n < 420; ++n) {
        const FilterEntry& filter = FilterTable[n % kFilterCount];
        const int sw = sourceSize(rng), sh = sourceSize(rng);
        int dw = destinationSize(rng), dh = destinationSize(rng);
        if (n % 3 == 0) dw = 1 + dw % sw, dh = 1 + dh % sh;  // reducing
        if ((dw == 1 && sw > 1) || (dh == 1 && sh > 1)) continue;
        const RowOrder order = n % 2 ? RowOrder::BottomUp : RowOrder::TopDown;
        Bitmap source = testing::RandomImage(rng, sw, sh, order);
        Bitmap copy = source;
        Bitmap expected(dw, dh);
        FilteredRescale(copy, expected, filter.Kernel, filter.Support, RescalePath::Reference);
        for (const simd::Kernels* k : sets) {
            EXPECT_EQ(testing::Pixels(RunFast(source, dw, dh, filter, *k)),
                      testing::Pixels(expected))
                << k->name << " " << filter.Name << " " << sw << "x" << sh << " -> " << dw << "x"
                << dh;
            ++compared;
        }
    }
    EXPECT_GT(compared, 300);
}

TEST(FastRescale, MatchesReferenceAtMagnifierSizes) {
    const auto sets = KernelSetsOfThisProcessor();
    if (sets.empty()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(5);
    // Sources of the view 507 x 308 at each zoom, and of the smallest view 113 x 29.
    const int codes[] = {2, 3, 4, 6, 8, 12, 18, 24};
    for (int m : codes)
        for (auto [w, h] : {std::pair{507, 308}, std::pair{113, 29}}) {
            const int sw = 2 * (w / m), sh = 2 * (h / m);
            if (sw < 1 || sh < 1) continue;
            Bitmap source = testing::RandomImage(rng, sw, sh);
            Bitmap copy = source;
            Bitmap expected(w, h);
            FilteredRescale(copy, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
            for (const simd::Kernels* k : sets)
                EXPECT_EQ(testing::Pixels(RunFast(source, w, h, FilterTable[kLanczos3Row], *k)),
                          testing::Pixels(expected))
                    << k->name << " code " << m << " view " << w << "x" << h;
        }
}

}  // namespace
}  // namespace vistrel
