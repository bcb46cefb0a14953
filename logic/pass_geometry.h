// Where a pass reads the screen and where the pointer marker goes.
#pragma once

#include <vector>

#include "core/geometry.h"

namespace vistrel {

struct PassGeometry {
    Rect sourceRect;  // screen area read, 2 (W div M) by 2 (H div M) pixels
    Point markerPos;  // the marker's tip, in view pixels
};

// The source is centred on the pointer and pushed back inside `display` (left and
// top first, then right and bottom, so the far edge wins when the source is
// larger than the display); near an edge the marker follows the pointer towards
// that edge of the view. An empty source (W < M or H < M) leaves the marker at
// the centre: nothing is divided by its zero size.
PassGeometry ComputePassGeometry(Point pointer, int viewWidth, int viewHeight, int zoomCode,
                                 const Rect& display);

// The display holding the pointer, or the primary one (the first) when none does.
Rect DisplayUnderPointer(Point pointer, const std::vector<Rect>& displays);

}  // namespace vistrel
