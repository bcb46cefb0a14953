// The magnifier's process-wide state: plain data, used on the GUI thread only.
#pragma once

namespace vistrel {

struct MagnifierState {
    int MagCode = 6;  // twice the zoom factor
    bool StayOnTop = false;
    bool InterpolateOn = false;
    bool CursorOn = false;
    bool HexMode = false;   // colour read-out as #RRGGBB instead of RGB: r,g,b
    bool GrabBusy = false;  // a pass ran and no release tick has come since
};

// The nine zoom factors as magnification codes (twice the factor), x1 to x15.
inline constexpr int kMagCodes[9] = {2, 3, 4, 6, 8, 12, 18, 24, 30};
inline constexpr int kDefaultMagCode = 6;

inline bool IsMagCode(int code) {
    for (int c : kMagCodes)
        if (c == code) return true;
    return false;
}

}  // namespace vistrel
