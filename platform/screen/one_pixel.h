// A backend's PixelColour: the pixel captured on its own, as every backend
// reads it.
#pragma once

#include <cstdint>

#include "core/bitmap.h"
#include "core/geometry.h"

namespace vistrel {

// The colour of the screen pixel at `p` (red in the low byte), captured by
// `capture` (a backend's Capture, or a capture that leaves its change tracking
// alone) into `scratch`; black when the screen cannot be read.
template <typename CaptureArea>
std::uint32_t CapturedPixelColour(Point p, Bitmap& scratch, CaptureArea&& capture) {
    if (!capture(Rect{p.x, p.y, p.x + 1, p.y + 1}, scratch)) return 0;
    return scratch.ColourValue(0, 0);
}

}  // namespace vistrel
