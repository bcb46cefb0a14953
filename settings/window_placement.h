// Where a stored window may open: back on a monitor, no larger than the desktop,
// and at the first start inside the primary monitor's free area. All rectangles
// in one unit.
#pragma once

#include <vector>

#include "core/geometry.h"

namespace vistrel {

// The window system places windows at 16-bit coordinates (X11's protocol; a
// larger stored value would wrap around to somewhere else).
inline constexpr int kFarthestCoordinate = 32767;
// `position` with each coordinate cut to -32768 ... 32767.
Point WithinWindowSystem(Point position);

// The top-left corner `position` of a window `width` wide, unless it is on no
// monitor, else 0, 0. On a monitor means, for at least one of them: left at
// most its right edge - 50, top at most its bottom edge - 50, top not above its
// top edge, and the window's right edge beyond its left edge (so a window may
// stand partly left of a monitor, but not wholly). With one monitor at 0, 0
// that is: left beyond width - 50, top beyond height - 50, top above 0, or the
// whole window left of 0 resets the position.
Point CheckedPosition(Point position, int width, const std::vector<Rect>& monitors);

// The size cut down to the desktop (the smallest rectangle holding every
// monitor), so that a huge stored size cannot exhaust the memory.
void ClampSizeToDesktop(int& width, int& height, const std::vector<Rect>& monitors);

// Where the window opens when nothing is stored: the designed bounds `wanted`
// unless they reach beyond `area` (the primary monitor's free area; empty: no
// limit). Then the size is kept where it fits, else shrunk to the area but never
// below `minimum`, and the window moved inside the area (its left and top edges
// stay visible when even the minimum does not fit).
Rect FitInside(const Rect& wanted, const Rect& area, int minimum);

}  // namespace vistrel
