// The magnifier's state: plain data, used on the GUI thread only. The controls
// write it; each capture pass reads it.
#pragma once

#include "logic/window_layout.h"

namespace vistrel {

struct MagnifierState {
    int zoomCode = kDefaultZoomCode;  // twice the zoom factor
    bool stayOnTop = false;
    bool interpolate = false;  // smooth the view with the Lanczos-3 rescale
    bool showCursor = false;   // draw the pointer marker into the view
    bool hexColour = false;    // colour read-out as #RRGGBB instead of RGB: r,g,b
};

}  // namespace vistrel
