// The vector implementation must give the reference implementation's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "resample/fast_rescale.h"
#include "resample/rescale.h"
#include "tests/resample/image_helpers.h"

namespace vistrel {
namespace {

// Holds the AVX-512 and AVX2 kernel sets this processor runs. The list is empty when no x86
// kernels are built in, and each test then skips.
std::vector<const simd::Kernels*> KernelSetsOfThisProcessor() {
    std::vector<const simd::Kernels*> sets;
#ifdef VISTREL_X86_KERNELS
    for (const simd::Kernels* k : {simd::Avx512Kernels(), simd::Avx2Kernels()})
        if (k) sets.push_back(k);
#endif
    return sets;
}

// Builds both tap lists the way the public entry does and hands them to the fast passes with the
// given kernel set, so each set is tested on its own rather than the one chosen at run time.
Bitmap RunFast(Bitmap source, int dw, int dh, const FilterEntry& f, const simd::Kernels& k) {
    Bitmap destination(dw, dh);
    const TapLists h =
        BuildTapLists(dw, source.Width(), ScaleFactor(source.Width(), dw), f.kernel, f.support);
    const TapLists v =
        BuildTapLists(dh, source.Height(), ScaleFactor(source.Height(), dh), f.kernel, f.support);
    detail::FastPasses(source, destination, h, v, k);
    return destination;
}

TEST(FastRescale, MatchesReferenceOnRandomCases) {
    const auto sets = KernelSetsOfThisProcessor();
    if (sets.empty()) GTEST_SKIP() << "no vector kernels for this processor";
    // A fixed seed makes every failing size and filter reproducible.
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> sourceSize(1, 64), destinationSize(2, 200);
    int compared = 0;
    for (int n = 0; n < 420; ++n) {
        const FilterEntry& filter = kFilterTable[n % kFilterCount];
        const int sw = sourceSize(rng), sh = sourceSize(rng);
        int dw = destinationSize(rng), dh = destinationSize(rng);
        // Every third case reduces: 1 + dw % sw stays within 1..sw, so sw = 10 with a drawn dw of
        // 137 gives 8.
        if (n % 3 == 0) dw = 1 + dw % sw, dh = 1 + dh % sh;  // reducing
        // Cases that shrink an axis of several pixels down to a single pixel are skipped.
        if ((dw == 1 && sw > 1) || (dh == 1 && sh > 1)) continue;
        const RowOrder order = n % 2 ? RowOrder::BottomUp : RowOrder::TopDown;
        Bitmap source = testing::RandomImage(rng, sw, sh, order);
        // The reference gets its own copy, so the fast passes read the source exactly as it was
        // generated.
        Bitmap copy = source;
        Bitmap expected(dw, dh);
        FilteredRescale(copy, expected, filter.kernel, filter.support, RescalePath::Reference);
        for (const simd::Kernels* k : sets) {
            EXPECT_EQ(testing::Pixels(RunFast(source, dw, dh, filter, *k)),
                      testing::Pixels(expected))
                << k->name << " " << filter.name << " " << sw << "x" << sh << " -> " << dw << "x"
                << dh;
            ++compared;
        }
    }
    // Some of the 420 cases are skipped and each kept case counts once per kernel set, so this
    // only checks that most cases ran.
    EXPECT_GT(compared, 300);
}

// Reductions down to 1/8 on each axis: every column group is wider than a vector
// window, so the strip kernels filter the rows; widths that end inside a tile and
// every filter included.
TEST(FastRescale, MatchesReferenceOnRandomReductions) {
    const auto sets = KernelSetsOfThisProcessor();
    if (sets.empty()) GTEST_SKIP() << "no vector kernels for this processor";
    std::mt19937 rng(80125);
    std::uniform_int_distribution<int> width(9, 260), height(9, 90);
    std::uniform_real_distribution<double> ratio(0.125, 1.0);
    int compared = 0;
    for (int n = 0; n < 140; ++n) {
        const FilterEntry& filter = kFilterTable[n % kFilterCount];
        const int sw = width(rng), sh = height(rng);
        // Half the cases reduce one axis only, so enlargement meets reduction too.
        const bool both = n % 2 == 0;
        // The ratio lies between 1/8 and 1, and the floor of 2 keeps every reduced axis at least
        // two pixels wide.
        const int dw = std::max(2, static_cast<int>(sw * ratio(rng)));
        // The other half keep the height or add up to 6 rows, so the vertical pass enlarges or
        // copies while the horizontal one reduces.
        const int dh = both ? std::max(2, static_cast<int>(sh * ratio(rng))) : sh + n % 7;
        Bitmap source =
            testing::RandomImage(rng, sw, sh, n % 3 ? RowOrder::TopDown : RowOrder::BottomUp);
        Bitmap copy = source;
        Bitmap expected(dw, dh);
        FilteredRescale(copy, expected, filter.kernel, filter.support, RescalePath::Reference);
        for (const simd::Kernels* k : sets) {
            EXPECT_EQ(testing::Pixels(RunFast(source, dw, dh, filter, *k)),
                      testing::Pixels(expected))
                << k->name << " " << filter.name << " " << sw << "x" << sh << " -> " << dw << "x"
                << dh;
            ++compared;
        }
    }
    // No case is skipped here, so every case is compared at least once.
    EXPECT_GE(compared, 140);
}

// The strip kernel filters a whole vector of rows per call, however few of them
// are new: a reduction should make each work row once, in full batches, though
// the top rows' folded tap lists read their rows out of order.
struct StripCalls {
    // Count goes into a plain function-pointer slot and cannot capture anything, so the real
    // kernel set and the tallies are static members; each case resets them before it runs.
    static inline const simd::Kernels* real = nullptr;
    static inline int calls = 0, rows = 0;
    static void Count(const simd::StripPlan& plan, const std::uint8_t* const* in, int width,
                      float* tiles, float* const* out, std::ptrdiff_t stride, int rowCount) {
        ++calls, rows += rowCount;
        real->strips(plan, in, width, tiles, out, stride, rowCount);
    }
};

TEST(FastRescale, ReductionsFilterEachSourceRowOnce) {
    const auto sets = KernelSetsOfThisProcessor();
    if (sets.empty()) GTEST_SKIP() << "no vector kernels for this processor";
    std::mt19937 rng(3);
    struct Case {
        int sw, sh, dw, dh;
    };
    for (const simd::Kernels* k : sets)
        for (const Case c : {Case{300, 200, 100, 67}, Case{300, 203, 75, 50}, Case{240, 97, 30, 12},
                             Case{200, 150, 60, 150}}) {
            // Only the strip entry of a copied set is swapped, so every other kernel is the real
            // one.
            simd::Kernels counting = *k;
            counting.strips = StripCalls::Count;
            StripCalls::real = k;
            StripCalls::calls = StripCalls::rows = 0;
            RunFast(testing::RandomImage(rng, c.sw, c.sh), c.dw, c.dh, FilterFor(Filter::Lanczos3),
                    counting);
            // Rows summed over all calls equal the source height: every source row is filtered
            // exactly once.
            EXPECT_EQ(StripCalls::rows, c.sh) << k->name << " " << c.sw << "x" << c.sh;
            // All calls but the last are full batches; with 8 lanes, for instance, 203 rows would
            // take 26 calls.
            EXPECT_EQ(StripCalls::calls, (c.sh + k->lanes - 1) / k->lanes)
                << k->name << " " << c.sw << "x" << c.sh;
        }
}

TEST(FastRescale, MatchesReferenceAtMagnifierSizes) {
    const auto sets = KernelSetsOfThisProcessor();
    if (sets.empty()) GTEST_SKIP() << "no vector kernels for this processor";
    std::mt19937 rng(5);
    // Sources of the view 507 x 308 at each zoom, and of the smallest view 113 x 29.
    const int codes[] = {2, 3, 4, 6, 8, 12, 18, 24};
    for (int m : codes)
        for (auto [w, h] : {std::pair{507, 308}, std::pair{113, 29}}) {
            // Sources are twice the view divided by the zoom code: code 6 gives 168 x 102 for 507
            // x 308, and code 24 gives 8 x 2 for 113 x 29.
            const int sw = 2 * (w / m), sh = 2 * (h / m);
            if (sw < 1 || sh < 1) continue;
            Bitmap source = testing::RandomImage(rng, sw, sh);
            Bitmap copy = source;
            Bitmap expected(w, h);
            // Lanczos3Kernel with support 3 is the same kernel and support as the Lanczos3 filter
            // entry the fast run uses.
            FilteredRescale(copy, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
            for (const simd::Kernels* k : sets)
                EXPECT_EQ(testing::Pixels(RunFast(source, w, h, FilterFor(Filter::Lanczos3), *k)),
                          testing::Pixels(expected))
                    << k->name << " code " << m << " view " << w << "x" << h;
        }
}

}  // namespace
}  // namespace vistrel
