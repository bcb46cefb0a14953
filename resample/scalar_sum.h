// The per-tap arithmetic of the rescale, at extended precision.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/extended.h"
#include "resample/tap_lists.h"

namespace vistrel::detail {

// sum + byte * weight, formed at extended precision (the product is exact there)
// and rounded once to single.
inline float AddTap(float sum, std::uint8_t byte, float weight) {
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
