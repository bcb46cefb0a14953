#pragma once

#include "core/bitmap.h"
#include "resample/simd_kernels.h"
#include "resample/tap_lists.h"

namespace vistrel::detail {

// The vector kernels this processor runs, best first; nullptr if none.
const simd::Kernels* BestKernels();

// Both passes with the vector kernels. The horizontal rows are made on demand and
// kept only while vertical taps still need them. Lists whose sums are not exact
// at extended precision go through the scalar extended-precision arithmetic, so
// the bytes always equal the reference implementation's. Column groups too wide
// for a vector window (reductions), and columns of more than a couple of taps,
// are filtered a vector of rows at a time.
// Buffers and plans live per thread across calls: a repeated call on the same
// sizes allocates nothing.
// Large views are split into bands of neighbouring destination rows (see
// RescaleBands), each filtered on a thread of its own from the same tap lists:
// every byte is computed as on one thread.
void FastPasses(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
                const TapLists& vertical, const simd::Kernels& kernels);

// Views of fewer pixels stay on the calling thread: for them a pass is short
// enough, and waking workers would cost more than it saves.
inline constexpr long kBandedPixels = 4'000'000;
inline constexpr int kMaxBands = 4;
inline constexpr int kMinBandRows = 64;

// How many bands FastPasses splits a width x height destination into: 1 below
// kBandedPixels, else one per available processor, up to kMaxBands.
int RescaleBands(int width, int height);

// FastPasses in exactly `bands` bands (at most one per row): band 0 on the
// calling thread, the others on BandWorkers; all on the calling thread while
// another banded call is under way.
void FastPassesInBands(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
                       const TapLists& vertical, const simd::Kernels& kernels, int bands);

}  // namespace vistrel::detail
