/*
 * Rectangle arithmetic that StartupWindow applies in turn: coordinates cut to the 16-bit range,
 * the corner checked against each monitor, the size cut to the monitors' bounding box, and the fit
 * used at a first start.
 */
#include "settings/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace vistrel {

Point WithinWindowSystem(Point p) {
    auto clamp = [](int v) { return std::clamp(v, -kFarthestCoordinate - 1, kFarthestCoordinate); };
    return {clamp(p.x), clamp(p.y)};
}

Point CheckedPosition(Point position, int width, const std::vector<Rect>& monitors) {
    // In 64 bits: stored values reach the ends of the 32-bit range.
    const std::int64_t left = position.x, top = position.y, right = left + width;
    // With no monitors the loop never runs and every position becomes 0, 0. On a monitor
    // {0,0,1920,1080}, (-300,100) at width 400 stays because its right edge 100 is beyond 0; at
    // width 250 it is reset.
    for (const Rect& m : monitors)
        if (left <= std::int64_t(m.right) - 50 && top <= std::int64_t(m.bottom) - 50 &&
            top >= m.top && right > m.left)
            return position;
    return {0, 0};
}

void ClampSizeToDesktop(int& width, int& height, const std::vector<Rect>& monitors) {
    if (monitors.empty()) return;
    Rect desktop = monitors.front();
    // Monitors {0,0,1920,1080} and {1920,-200,3200,824} give the desktop {0,-200,3200,1080}, so
    // the size is cut to at most 3200 by 1280.
    for (const Rect& m : monitors)
        desktop = {std::min(desktop.left, m.left), std::min(desktop.top, m.top),
                   std::max(desktop.right, m.right), std::max(desktop.bottom, m.bottom)};
    width = std::min(width, desktop.Width());
    height = std::min(height, desktop.Height());
}

Rect FitInside(const Rect& wanted, const Rect& area, int minimum) {
    if (area.Empty() || (wanted.left >= area.left && wanted.top >= area.top &&
                         wanted.right <= area.right && wanted.bottom <= area.bottom))
        return wanted;
    // Wanted {338,138,1138,738} in area {0,0,1024,600}: 800 by 600 fits and is kept, left is
    // min(338,224) = 224 and top is min(138,0) = 0.
    const int w = std::max(std::min(wanted.Width(), area.Width()), minimum);
    const int h = std::max(std::min(wanted.Height(), area.Height()), minimum);
    // Pulled back over the far edges first, then over the near ones, which win.
    const int left = std::max(std::min(wanted.left, area.right - w), area.left);
    const int top = std::max(std::min(wanted.top, area.bottom - h), area.top);
    return {left, top, left + w, top + h};
}

}  // namespace vistrel
