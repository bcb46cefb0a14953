// The per-tap arithmetic of the rescale, at extended precision.
#pragma once

#include <cmath>
#include <cstdint>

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

}  // namespace vistrel::detail
