// The per-tap arithmetic of the rescale, at extended precision.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/extended.h"
#include "resample/tap_lists.h"

namespace vistrel::detail {

// The exponents of the leading and the lowest set bit of a nonzero finite float.
inline void BitSpan(std::uint32_t magnitude, int* top, int* low) {
    const int biased = static_cast<int>(magnitude >> 23);
    const std::uint32_t fraction = magnitude & 0x7FFFFF;
    if (biased == 0) {  // below the normal range
        *top = -149 + 31 - std::countl_zero(fraction);
        *low = -149 + std::countr_zero(fraction);
    } else {
        *top = biased - 127;
        *low = biased - 150 + std::countr_zero(fraction | 0x800000);
    }
}

// Whether sum + byte * weight is exact in a 64-bit significand, so that the
// extended sum rounded to single is that sum rounded once, as a fused
// multiply-add rounds it: it is a multiple of the lowest set bit of sum or weight
// (the byte is whole) and below twice the larger leading bit (byte * weight's lies
// below 2^8 times weight's), so 63 places from one to the other are enough.
inline bool SumIsExact(float sum, std::uint8_t byte, float weight) {
    const std::uint32_t s = std::bit_cast<std::uint32_t>(sum) & 0x7FFFFFFF;
    const std::uint32_t w = std::bit_cast<std::uint32_t>(weight) & 0x7FFFFFFF;
    if (s >= 0x7F800000 || w >= 0x7F800000) return false;  // infinite, not a number
    if (s == 0 || w == 0 || byte == 0) return true;        // one term alone
    int sumTop = 0, sumLow = 0, weightTop = 0, weightLow = 0;
    BitSpan(s, &sumTop, &sumLow);
    BitSpan(w, &weightTop, &weightLow);
    return std::max(sumTop, weightTop + 8) - std::min(sumLow, weightLow) <= 62;
}

// sum + byte * weight, formed at extended precision (the product is exact there)
// and rounded once to single. Where the extended type is our software one, a sum
// exact in it is rounded by a fused multiply-add instead, which is far cheaper.
inline float AddTap(float sum, std::uint8_t byte, float weight) {
    if (!kExtendedIsNative && SumIsExact(sum, byte, weight))
        return std::fma(static_cast<float>(byte), weight, sum);
    return ToSingle(Extended{sum} + Extended(byte) * Extended{weight});
}

// Clamp to 0..255, then round to nearest with ties to even.
inline std::uint8_t ToByte(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

// One output byte: the taps of a list summed in order, then made a byte.
// byteAt(j, t) gives the input byte of tap t, which reads source index j.
// `exactInExtended` is the list's TapLists::ExactInExtended: every extended sum
// is exact, so one rounding of each multiply-add to single (a fused multiply-add)
// gives the same sums, as the vector kernels rely on. Where the extended type is
// our software one, such lists are summed so; the x87 unit sums every list.
template <typename ByteAt>
inline std::uint8_t FilterByte(const Tap* taps, int count, bool exactInExtended, ByteAt byteAt) {
    float sum = 0.0f;
    if (!kExtendedIsNative && exactInExtended) {
        for (int t = 0; t < count; ++t)
            sum = std::fma(static_cast<float>(byteAt(taps[t].SourceIndex, t)), taps[t].Weight, sum);
    } else {
        for (int t = 0; t < count; ++t)
            sum = AddTap(sum, byteAt(taps[t].SourceIndex, t), taps[t].Weight);
    }
    return ToByte(sum);
}

}  // namespace vistrel::detail
