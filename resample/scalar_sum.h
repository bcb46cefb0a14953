// The per-tap arithmetic of the rescale, at extended precision.
#pragma once

#include <cmath>
#include <cstdint>

#include "resample/tap_lists.h"

namespace vistrel::detail {

// sum + byte * weight, formed at extended precision (the product is exact there)
// and rounded once to single.
inline float AddTap(float sum, std::uint8_t byte, float weight) {
    return static_cast<float>(static_cast<long double>(sum) +
                              static_cast<long double>(byte) * static_cast<long double>(weight));
}

// Clamp to 0..255, then round to nearest with ties to even.
inline std::uint8_t ToByte(float sum) {
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

// One output byte: the taps of a list summed in order, then made a byte.
// byteAt(j, t) gives the input byte of tap t, which reads source index j.
template <typename ByteAt>
inline std::uint8_t FilterByte(const Tap* taps, int count, ByteAt byteAt) {
    float sum = 0.0f;
    for (int t = 0; t < count; ++t)
        sum = AddTap(sum, byteAt(taps[t].SourceIndex, t), taps[t].Weight);
    return ToByte(sum);
}

}  // namespace vistrel::detail
