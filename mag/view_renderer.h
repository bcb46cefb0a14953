// One pass's picture: the screen area read, zoomed into the view bitmap, and the
// pointer marker drawn over it.
#pragma once

#include "core/bitmap.h"
#include "logic/pass_geometry.h"
#include "platform/screen/screen_services.h"

namespace vistrel {

enum class RenderResult {
    Drawn,
    EmptySource,    // the view is smaller than one pair of zoomed pixels: nothing read
    CaptureFailed,  // the screen could not be read; the view is left as it was
};

// Reads the pass's source area into `source`.
RenderResult CaptureSource(ScreenServices& screen, const PassGeometry& g, Bitmap& source);

// Fills all of `view` from `source`: each view pixel a copy of one source pixel, or
// with `interpolate` the Lanczos3 rescale. With `marker` the arrow is drawn with
// its tip at `tip`, clipped to the view.
void ZoomInto(Bitmap& source, Bitmap& view, bool interpolate, bool marker, Point tip);

// The colour of screen pixel `p` (red in the low byte): from the captured source
// when it holds that pixel, which saves a request to the window system.
std::uint32_t ColourAt(ScreenServices& screen, const Bitmap& source, const Rect& area, Point p);

void DrawMarker(Bitmap& view, Point tip);

}  // namespace vistrel
