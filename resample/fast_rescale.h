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
// for a vector window (reductions) are filtered a vector of rows at a time.
// Buffers and plans live per thread across calls: a repeated call on the same
// sizes allocates nothing.
void FastPasses(const Bitmap& source, Bitmap& destination, const TapLists& horizontal,
                const TapLists& vertical, const simd::Kernels& kernels);

}  // namespace vistrel::detail
