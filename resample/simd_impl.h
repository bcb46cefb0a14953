// Body of the vector kernels, included once by each instruction-set translation
// unit with VISTREL_SIMD_NAMESPACE set and a traits struct `V` defined:
//   V::kLanes, V::Reg, load, store, zero, set1, fmadd, lookup(lo, hi, idx), clampRound,
//   kPixelReach, kBytesReach, kStoreReach, loadPixels, splitPixels,
//   byteAsFloat<Q>, loadRowBytes, rowsOfColumns, Packed, packPixels, storeBlock.
// Only intrinsics and plain C here (see simd_kernels.h).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "resample/simd_kernels.h"

namespace vistrel::simd::VISTREL_SIMD_NAMESPACE {
namespace {

// Whole-block accesses reach a few bytes past the pixels they move. Where the
// row has no room for that, a block goes through a buffer of a whole register.
constexpr int kBufferBytes = 64;
static_assert(V::kPixelReach <= kBufferBytes && V::kBytesReach <= kBufferBytes &&
              V::kStoreReach <= kBufferBytes);

void Deinterleave(const std::uint8_t* row, int width, float* planes, std::ptrdiff_t planeStride) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    auto block = [&](const std::uint8_t* pixels, int x) {
        Reg b, g, r;
        V::splitPixels(V::loadPixels(pixels), &b, &g, &r);
        V::store(planes + x, b);
        V::store(planes + planeStride + x, g);
        V::store(planes + 2 * planeStride + x, r);
    };
    int x = 0;
    for (; 3 * x + V::kPixelReach <= 3 * width; x += L) block(row + 3 * x, x);
    for (; x + L <= width; x += L) {
        alignas(64) std::uint8_t buffer[kBufferBytes];
        std::memcpy(buffer, row + 3 * x, 3 * L);
        block(buffer, x);
    }
    for (; x < width; ++x)
        for (int ch = 0; ch < 3; ++ch) planes[ch * planeStride + x] = row[3 * x + ch];
}

// A block of packed pixels x .. x + lanes - 1 into a row of `width` pixels. Each
// block's store reaches into the next block's pixels, which that block then
// writes: only the last few blocks of the row are written narrowly.
inline void StorePixels(std::uint8_t* row, int x, int width, typename V::Packed packed) {
    constexpr int L = V::kLanes;
    if (3 * x + V::kStoreReach <= 3 * width) {
        V::storeBlock(row + 3 * x, packed);
        return;
    }
    alignas(64) std::uint8_t buffer[kBufferBytes];
    V::storeBlock(buffer, packed);
    const int pixels = width - x < L ? width - x : L;
    std::memcpy(row + 3 * x, buffer, 3 * pixels);
}

void Interleave(const float* planes, std::ptrdiff_t planeStride, int width, std::uint8_t* row) {
    constexpr int L = V::kLanes;
    for (int x = 0; x < width; x += L)
        StorePixels(row, x, width,
                    V::packPixels(V::load(planes + x), V::load(planes + planeStride + x),
                                  V::load(planes + 2 * planeStride + x)));
}

// The taps of one group over `Rows` rows at once (each tap's indices and weights
// loaded once for all of them). Narrow windows fit one register (lanes samples),
// wide ones two; sliding ones load one register per tap.
template <GroupKind Kind, int Rows>
inline void HorizontalGroup(const float* const* planes, std::ptrdiff_t base,
                            std::ptrdiff_t planeStride, const std::int32_t* idx, const float* wt,
                            int taps, float* const* out, std::ptrdiff_t at,
                            std::ptrdiff_t outPlaneStride) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    const float* window[Rows][3];
    Reg lo[Rows][3], hi[Rows][3], acc[Rows][3];
    for (int r = 0; r < Rows; ++r)
        for (int ch = 0; ch < 3; ++ch) {
            window[r][ch] = planes[r] + base + ch * planeStride;
            if constexpr (Kind != kSlidingGroup) {
                lo[r][ch] = V::load(window[r][ch]);
                hi[r][ch] = Kind == kNarrowGroup ? lo[r][ch] : V::load(window[r][ch] + L);
            }
            acc[r][ch] = V::zero();
        }
    const typename V::Index first = V::loadIndex(idx);
    for (int t = 0; t < taps; ++t) {
        const typename V::Index i = Kind == kSlidingGroup ? first : V::loadIndex(idx + t * L);
        const Reg w = V::load(wt + t * L);
        for (int r = 0; r < Rows; ++r)
            for (int ch = 0; ch < 3; ++ch) {
                Reg v;
                if constexpr (Kind == kNarrowGroup)
                    v = V::lookup1(lo[r][ch], i);
                else if constexpr (Kind == kWideGroup)
                    v = V::lookup(lo[r][ch], hi[r][ch], i);
                else
                    v = V::lookup1(V::load(window[r][ch] + t), i);
                acc[r][ch] = V::fmadd(v, w, acc[r][ch]);
            }
    }
    for (int r = 0; r < Rows; ++r)
        for (int ch = 0; ch < 3; ++ch)
            V::store(out[r] + at + ch * outPlaneStride, V::clampRound(acc[r][ch]));
}

// As many rows at once as the registers hold: lanes / 4 with one register per
// channel, half that with two.
template <GroupKind Kind>
inline void HorizontalGroupAllRows(const float* const* planes, std::ptrdiff_t base,
                                   std::ptrdiff_t planeStride, const std::int32_t* idx,
                                   const float* wt, int taps, float* const* out, std::ptrdiff_t at,
                                   std::ptrdiff_t outPlaneStride, int rows) {
    constexpr int kAtOnce = Kind == kWideGroup ? V::kLanes / 8 : V::kLanes / 4;
    int r = 0;
    for (; r + kAtOnce <= rows; r += kAtOnce)
        HorizontalGroup<Kind, kAtOnce>(planes + r, base, planeStride, idx, wt, taps, out + r, at,
                                       outPlaneStride);
    for (; r < rows; ++r)
        HorizontalGroup<Kind, 1>(planes + r, base, planeStride, idx, wt, taps, out + r, at,
                                 outPlaneStride);
}

void Horizontal(const HorizontalPlan& plan, const float* const* planes, std::ptrdiff_t planeStride,
                float* const* out, std::ptrdiff_t outPlaneStride, int rows) {
    constexpr int L = V::kLanes;
    for (int g = 0; g < plan.groupCount; ++g) {
        const int taps = plan.groupTaps[g];
        if (taps < 0) continue;
        const std::int32_t* idx = plan.indices + plan.groupOffset[g];
        const float* wt = plan.weights + plan.groupOffset[g];
        const std::ptrdiff_t base = plan.groupBase[g];
        switch (plan.groupKind[g]) {
            case kNarrowGroup:
                HorizontalGroupAllRows<kNarrowGroup>(planes, base, planeStride, idx, wt, taps, out,
                                                     g * L, outPlaneStride, rows);
                break;
            case kWideGroup:
                HorizontalGroupAllRows<kWideGroup>(planes, base, planeStride, idx, wt, taps, out,
                                                   g * L, outPlaneStride, rows);
                break;
            default:
                HorizontalGroupAllRows<kSlidingGroup>(planes, base, planeStride, idx, wt, taps, out,
                                                      g * L, outPlaneStride, rows);
                break;
        }
    }
}

// Pixels x0 .. x0 + L - 1 of the L rows -> tile[3Lk + Lc + r] (pixel x0 + k,
// channel c, row r); pixels past the width become zeros.
inline void LoadTile(const std::uint8_t* const* rows, int x0, int width, float* tile) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    Reg p[L];
    const int left = width - x0;
    if (3 * x0 + V::kBytesReach <= 3 * width) {
        V::loadRowBytes(rows, 3 * x0, p);
    } else {
        // The row ends inside the block: read no byte past it.
        const int bytes = left >= L ? 3 * L : 3 * left;
        alignas(64) std::uint8_t tail[L][kBufferBytes] = {};
        const std::uint8_t* tails[L];
        for (int r = 0; r < L; ++r) {
            std::memcpy(tail[r], rows[r] + 3 * x0, bytes);
            tails[r] = tail[r];
        }
        V::loadRowBytes(tails, 0, p);
    }
    // The bytes are transposed as they lie, four at a time: p[j] holds bytes
    // 4j .. 4j + 3 of every row, and byte 3k + c (pixel k, channel c) belongs at
    // tile + L * (3k + c). Pixels are not gathered into lanes first: that would
    // take two more permutes a row.
    for (int j = 0; j < 3 * L / 4; ++j) {
        V::store(tile + L * (4 * j), V::template byteAsFloat<0>(p[j]));
        V::store(tile + L * (4 * j + 1), V::template byteAsFloat<1>(p[j]));
        V::store(tile + L * (4 * j + 2), V::template byteAsFloat<2>(p[j]));
        V::store(tile + L * (4 * j + 3), V::template byteAsFloat<3>(p[j]));
    }
}

// Column i of the strip plan for all L rows: the sums of its three channels, in tap order.
inline void StripColumn(const StripPlan& plan, const float* tiles, int i, float* blue, float* green,
                        float* red) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    Reg a0 = V::zero(), a1 = V::zero(), a2 = V::zero();
    for (int t = plan.first[i]; t < plan.first[i + 1]; ++t) {
        const Reg w = V::set1(plan.weights[t]);
        const float* s = tiles + plan.offsets[t];
        a0 = V::fmadd(V::load(s), w, a0);
        a1 = V::fmadd(V::load(s + L), w, a1);
        a2 = V::fmadd(V::load(s + 2 * L), w, a2);
    }
    V::store(blue, V::clampRound(a0));
    V::store(green, V::clampRound(a1));
    V::store(red, V::clampRound(a2));
}

// The sums of G neighbouring columns, clamped and rounded, to out (channel c of
// column k at out + c * channelStride + k * lanes).
template <int G>
inline void StoreColumns(const typename V::Reg (&a)[G][3], float* out,
                         std::ptrdiff_t channelStride) {
    constexpr int L = V::kLanes;
    for (int k = 0; k < G; ++k)
        for (int ch = 0; ch < 3; ++ch)
            V::store(out + ch * channelStride + k * L, V::clampRound(a[k][ch]));
}

// Two neighbouring columns at once, so twice as many sums are under way.
inline void StripColumns2(const StripPlan& plan, const float* tiles, int i, float* out,
                          std::ptrdiff_t channelStride) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    Reg a[2][3];
    for (int k = 0; k < 2; ++k) a[k][0] = a[k][1] = a[k][2] = V::zero();
    const int n0 = plan.first[i + 1] - plan.first[i], n1 = plan.first[i + 2] - plan.first[i + 1];
    const int both = n0 < n1 ? n0 : n1;
    const float* w0 = plan.weights + plan.first[i];
    const float* w1 = plan.weights + plan.first[i + 1];
    const std::int32_t* o0 = plan.offsets + plan.first[i];
    const std::int32_t* o1 = plan.offsets + plan.first[i + 1];
    auto tap = [&](Reg* acc, const float* s, float weight) {
        const Reg w = V::set1(weight);
        acc[0] = V::fmadd(V::load(s), w, acc[0]);
        acc[1] = V::fmadd(V::load(s + L), w, acc[1]);
        acc[2] = V::fmadd(V::load(s + 2 * L), w, acc[2]);
    };
    int t = 0;
    for (; t < both; ++t) {
        tap(a[0], tiles + o0[t], w0[t]);
        tap(a[1], tiles + o1[t], w1[t]);
    }
    for (int u = t; u < n0; ++u) tap(a[0], tiles + o0[u], w0[u]);
    for (int u = t; u < n1; ++u) tap(a[1], tiles + o1[u], w1[u]);
    StoreColumns<2>(a, out, channelStride);
}

// G neighbouring columns that share their samples (see StripPlan): each
// sample's three vectors are loaded once and added into every column's sums,
// which still take their taps in order.
template <int G>
inline void StripShared(const StripPlan& plan, const float* tiles, int q, float* out,
                        std::ptrdiff_t channelStride) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    Reg a[G][3];
    for (int k = 0; k < G; ++k) a[k][0] = a[k][1] = a[k][2] = V::zero();
    const std::int32_t* offsets = plan.sharedOffsets + plan.sharedFirst[q];
    const float* w = plan.sharedWeights + G * plan.sharedFirst[q];
    for (int u = 0; u < plan.sharedLength[q]; ++u, w += G) {
        const float* s = tiles + offsets[u];
        const Reg v0 = V::load(s), v1 = V::load(s + L), v2 = V::load(s + 2 * L);
        for (int k = 0; k < G; ++k) {
            const Reg wk = V::set1(w[k]);
            a[k][0] = V::fmadd(v0, wk, a[k][0]);
            a[k][1] = V::fmadd(v1, wk, a[k][1]);
            a[k][2] = V::fmadd(v2, wk, a[k][2]);
        }
    }
    StoreColumns<G>(a, out, channelStride);
}

// Columns i0 .. i0 + n - 1 (n <= L) to block[channel][column][row], in groups of
// G that share their samples where the plan says so, else in pairs.
template <int G>
inline void StripBlock(const StripPlan& plan, const float* tiles, int i0, int n, float* block) {
    constexpr int L = V::kLanes;
    static_assert(G % 2 == 0 && L % G == 0, "groups that share no samples fall back to pairs");
    int k = 0;
    for (; k + G <= n; k += G) {
        if (plan.sharedLength[(i0 + k) / G] >= 0) {
            StripShared<G>(plan, tiles, (i0 + k) / G, block + k * L, L * L);
        } else {
            for (int c = k; c < k + G; c += 2)
                StripColumns2(plan, tiles, i0 + c, block + c * L, L * L);
        }
    }
    for (; k + 2 <= n; k += 2) StripColumns2(plan, tiles, i0 + k, block + k * L, L * L);
    if (k < n)
        StripColumn(plan, tiles, i0 + k, block + k * L, block + L * L + k * L,
                    block + 2 * L * L + k * L);
}

void Strips(const StripPlan& plan, const std::uint8_t* const* rows, int width, float* tiles,
            float* const* out, std::ptrdiff_t outPlaneStride, int rowCount) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    // Sums of a block of L columns: [channel][column][row], turned to rows at the end.
    alignas(64) float block[3][L][L];
    int loaded = 0;
    for (int b = 0, i0 = 0; i0 < plan.columnCount; ++b, i0 += L) {
        // The pixels this block reads, loaded just before they are needed.
        for (; loaded < plan.reach[b]; loaded += L)
            LoadTile(rows, loaded, width, tiles + 3 * L * (loaded % plan.ringPixels));
        const int n = plan.columnCount - i0 < L ? plan.columnCount - i0 : L;
        if (plan.sharedColumns == 4)
            StripBlock<4>(plan, tiles, i0, n, &block[0][0][0]);
        else
            StripBlock<2>(plan, tiles, i0, n, &block[0][0][0]);
        for (int k = n; k < L; ++k)
            for (int ch = 0; ch < 3; ++ch) V::store(block[ch][k], V::zero());
        for (int ch = 0; ch < 3; ++ch) {
            Reg v[L];
            V::rowsOfColumns(&block[ch][0][0], v);
            for (int r = 0; r < rowCount; ++r) V::store(out[r] + ch * outPlaneStride + i0, v[r]);
        }
    }
}

// Destination rows that read the same work rows share every load. A block of
// pixels is summed for all three channels at once and written as bytes straight
// away: no float results are stored and read back, and stores are what the
// narrower vector units run slowest.
template <int Rows>
void VerticalRows(const float* const* rows, const float* const* weights, int taps,
                  std::ptrdiff_t planeStride, int width, std::uint8_t* const* out) {
    constexpr int L = V::kLanes;
    using Reg = typename V::Reg;
    // Local copies: a store through a result could otherwise alias the pointer
    // arrays and force every pointer to be loaded again on every step.
    std::uint8_t* o[Rows];
    const float* w[Rows];
    for (int r = 0; r < Rows; ++r) o[r] = out[r], w[r] = weights[r];
    for (int x = 0; x < width; x += L) {
        Reg a[Rows][3];
        for (int r = 0; r < Rows; ++r) a[r][0] = a[r][1] = a[r][2] = V::zero();
        for (int t = 0; t < taps; ++t) {
            const float* s = rows[t] + x;
            const Reg v0 = V::load(s), v1 = V::load(s + planeStride),
                      v2 = V::load(s + 2 * planeStride);
            for (int r = 0; r < Rows; ++r) {
                const Reg weight = V::set1(w[r][t]);
                a[r][0] = V::fmadd(v0, weight, a[r][0]);
                a[r][1] = V::fmadd(v1, weight, a[r][1]);
                a[r][2] = V::fmadd(v2, weight, a[r][2]);
            }
        }
        for (int r = 0; r < Rows; ++r)
            StorePixels(o[r], x, width, V::packPixels(a[r][0], a[r][1], a[r][2]));
    }
}

void Vertical(const float* const* rows, const float* const* weights, int rowCount, int taps,
              std::ptrdiff_t planeStride, int width, std::uint8_t* const* out) {
    for (int r = 0; r < rowCount; r += 4) {
        switch (rowCount - r) {
            case 1:
                VerticalRows<1>(rows, weights + r, taps, planeStride, width, out + r);
                break;
            case 2:
                VerticalRows<2>(rows, weights + r, taps, planeStride, width, out + r);
                break;
            case 3:
                VerticalRows<3>(rows, weights + r, taps, planeStride, width, out + r);
                break;
            default:
                VerticalRows<4>(rows, weights + r, taps, planeStride, width, out + r);
                break;
        }
    }
}

}  // namespace

const Kernels kKernels = {VISTREL_SIMD_NAME, V::kLanes, Deinterleave, Horizontal,
                          Vertical,          Strips,    Interleave};

}  // namespace vistrel::simd::VISTREL_SIMD_NAMESPACE
