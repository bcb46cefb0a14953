// The magnifier's process-wide state: plain data, used on the GUI thread only.
#pragma once

#include "mag/logic/settings.h"

namespace vistrel {

struct MagnifierState {
    int MagCode = DefaultSetting(kMagnification);  // twice the zoom factor
    bool StayOnTop = false;
    bool InterpolateOn = false;
    bool CursorOn = false;
    bool HexMode = false;   // colour read-out as #RRGGBB instead of RGB: r,g,b
    bool GrabBusy = false;  // a pass ran and no release tick has come since
};

}  // namespace vistrel
