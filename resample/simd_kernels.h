// Vector kernels of the fast rescale. They live in translation units compiled
// for one instruction set each, so this interface uses plain pointers only: no
// standard-library templates may be instantiated there and leak into the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vistrel::simd {

// How a group of the horizontal plan finds its samples (see HorizontalPlan).
enum GroupKind : std::uint8_t {
    kNarrowGroup,   // all within one vector from the base
    kWideGroup,     // all within two vectors
    kSlidingGroup,  // tap t of each column is lane index[0] of the vector at base + t
};

// The horizontal taps of destination columns, in groups of `lanes` columns.
// Group g reads source samples groupBase[g] .. groupBase[g] + 2 * lanes - 1 only,
// or, sliding, up to groupTaps[g] + lanes - 2 past groupBase[g];
// its taps are stored tap-major from groupOffset[g] (lanes entries per tap):
// indices relative to groupBase[g], and weights (0 where a column has no more
// taps). A group with groupTaps[g] < 0 is left to the scalar code.
struct HorizontalPlan {
    int groupCount;
    const std::int32_t* groupBase;
    const std::uint8_t* groupKind;
    const std::int32_t* groupTaps;
    const std::size_t* groupOffset;
    const std::int32_t* indices;
    const float* weights;
};

// The horizontal taps of destination columns for the strip kernel, which filters
// `lanes` source rows at once with one row per vector lane, so a column may read
// any source samples. The samples are kept in a ring of tiles, ringPixels long
// (a multiple of lanes): sample j at place j % ringPixels. Column i has taps
// first[i] .. first[i + 1] - 1: offsets[t] = 3 * lanes * the place of its sample,
// and weights[t]. Block b (columns lanes * b .. lanes * b + lanes - 1) reads
// source samples below reach[b] only, and reach never decreases from one block to
// the next; the ring holds every tile from the lowest one a block reads to reach[b].
struct StripPlan {
    int columnCount;
    const std::int32_t* first;
    const std::int32_t* offsets;
    const float* weights;
    const std::int32_t* reach;
    int ringPixels;
    // The G = sharedColumns (2 or 4: SharedColumns) columns Gq .. Gq + G - 1, when all their taps
    // ascend, read each sample once for all of them: sharedLength[q] samples from
    // sharedFirst[q] on, with sharedOffsets[u] as in offsets and weights
    // sharedWeights[Gu + k] for column Gq + k (0 where it has no tap on that
    // sample). sharedLength[q] < 0 for the other groups.
    const std::int32_t* sharedFirst;
    const std::int32_t* sharedLength;
    const std::int32_t* sharedOffsets;
    const float* sharedWeights;
    int sharedColumns;
};

// How many neighbouring columns the strip kernel sums over shared samples: each
// sum is a chain of dependent multiply-adds, and the more columns share a sample
// the more chains are under way per load. But the columns of a group read the
// union of their samples, with weight 0 where one has no tap: in a reduction the
// taps of four neighbours overlap less, and with sixteen registers (AVX2) two
// columns do better there; in an enlargement they overlap almost wholly.
constexpr int SharedColumns(int lanes, bool enlarging) {
    return lanes >= 16 || enlarging ? 4 : 2;
}

struct Kernels {
    const char* name;
    int lanes;
    // BGR bytes of one row -> three float planes (blue, green, red).
    void (*deinterleave)(const std::uint8_t* row, int width, float* planes,
                         std::ptrdiff_t planeStride);
    // Filters every vector group of `rows` rows (planes[r] -> out[r]), for each of
    // the three planes; the results are clamped to 0..255 and rounded to whole numbers.
    void (*horizontal)(const HorizontalPlan& plan, const float* const* planes,
                       std::ptrdiff_t planeStride, float* const* out, std::ptrdiff_t outPlaneStride,
                       int rows);
    // For each of rowCount destination rows r reading the same work rows (three
    // planes each, planeStride apart, holding whole blocks of 32):
    // out[r] = BGR bytes of the sums over t of rows[t][x] * weights[r][t], for the
    // width pixels of the row, clamped to 0..255 and rounded; writes exactly width pixels.
    void (*vertical)(const float* const* rows, const float* const* weights, int rowCount, int taps,
                     std::ptrdiff_t planeStride, int width, std::uint8_t* const* out);
    // Filters `lanes` source rows (BGR bytes, rows[r], each `width` pixels) by the
    // strip plan into out[r] for r < rowCount, three planes each, clamped to 0..255
    // and rounded to whole numbers. `tiles` has room for 3 * lanes floats per pixel
    // of the plan's ring.
    void (*strips)(const StripPlan& plan, const std::uint8_t* const* rows, int width, float* tiles,
                   float* const* out, std::ptrdiff_t outPlaneStride, int rowCount);
    // Three planes of whole numbers 0..255 -> BGR bytes; writes exactly width
    // pixels (the planes hold whole blocks of 16).
    void (*interleave)(const float* planes, std::ptrdiff_t planeStride, int width,
                       std::uint8_t* row);
};

// nullptr when the processor lacks the instruction set (AVX2 and FMA; AVX-512
// also needs AVX-512F and BW).
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();

}  // namespace vistrel::simd
