/*
 * Turns stored values into the window's start bounds, zoom and boxes, and back again.
 * StartupWindow reads over the defaults and keeps what came before a failing value. It then clamps
 * the size, checks the position and, when no bound was stored, fits the designed bounds into the
 * first-start area. SaveStoredWindow writes all eight in one batch.
 */
#include "settings/stored_window.h"

#include <algorithm>

#include "logic/window_layout.h"
#include "settings/stored_values.h"
#include "settings/window_placement.h"

namespace vistrel {

StoredWindow StartupWindow(SettingsStore& store, const std::vector<Rect>& monitors,
                           const Rect& firstStartArea, std::string& error) {
    StoredValues v;
    error.clear();
    std::bitset<8> loaded;
    // A StoreError is kept as text, so the window still opens from the values read so far and the
    // defaults.
    try {
        ReadStoredValues(store, v, &loaded);
    } catch (const StoreError& e) {
        error = e.what();
    }
    StoredWindow w;
    w.width = v[kWidth];
    w.height = v[kHeight];
    ClampSizeToDesktop(w.width, w.height, monitors);
    // The window opens no narrower than its least size.
    const Point position = CheckedPosition(WithinWindowSystem({v[kLeft], v[kTop]}),
                                           std::max(w.width, kMinimumOuterSize), monitors);
    // With one 1920x1080 monitor at 0, 0, a stored Left of 100000 is cut to 32767, which lies
    // beyond 1870, so the window opens at 0, 0.
    w.left = position.x;
    w.top = position.y;
    if (!loaded[kLeft] && !loaded[kTop] && !loaded[kWidth] && !loaded[kHeight]) {
        // A first start on a small screen: the designed window must not open off it.
        const Rect wanted{w.left, w.top, w.left + w.width, w.top + w.height};
        const Rect fitted = FitInside(wanted, firstStartArea, kMinimumOuterSize);
        w.left = fitted.left;
        w.top = fitted.top;
        w.width = fitted.Width();
        w.height = fitted.Height();
    }
    w.zoomCode = IsZoomCode(v[kMagnification]) ? v[kMagnification] : kDefaultZoomCode;
    w.stayOnTop = v[kOnTop];
    w.interpolate = v[kInterpolate];
    w.showCursor = v[kCursor];
    return w;
}

void SaveStoredWindow(SettingsStore& store, const StoredWindow& w) {
    StoredValues v;
    v[kOnTop] = w.stayOnTop;
    v[kInterpolate] = w.interpolate;
    v[kCursor] = w.showCursor;
    v[kLeft] = w.left;
    v[kTop] = w.top;
    v[kWidth] = w.width;
    v[kHeight] = w.height;
    v[kMagnification] = w.zoomCode;
    WriteStoredValues(store, v);
}

}  // namespace vistrel
