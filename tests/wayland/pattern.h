// The test pattern of the end-to-end tests: red x mod 256, green y mod 256,
// blue the high bits of both, so every pixel names its own desktop position.
// The same colours as the X11 tests' pattern (tests/e2e/x_session.h).
#pragma once

#include <cstdint>

namespace vistrel::wayland {

inline std::uint32_t PatternRgb(int x, int y) {
    const std::uint32_t r = x & 0xff, g = y & 0xff, b = ((x >> 8) & 0xf) | ((y >> 8) & 0xf) << 4;
    return r << 16 | g << 8 | b;
}

}  // namespace vistrel::wayland
