// The pointer marker: an arrow pointing up and to the left, tip first.
#pragma once

#include <array>

#include "core/geometry.h"

namespace vistrel {

inline constexpr std::array<Point, 7> kMarkerOffsets = {
    {{0, 0}, {0, 45}, {11, 32}, {25, 57}, {35, 51}, {21, 26}, {37, 24}}};

inline std::array<Point, 7> MarkerPolygon(Point tip) {
    std::array<Point, 7> p = kMarkerOffsets;
    for (Point& v : p) v = {v.x + tip.x, v.y + tip.y};
    return p;
}

}  // namespace vistrel
