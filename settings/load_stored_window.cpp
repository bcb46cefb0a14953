// LoadStoredWindow: the stored bounds are device-independent pixels, the units
// Qt places windows in; the screen services report monitors in device pixels
// (platform/device_pixels.h says how the two relate).
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "platform/device_pixels.h"
#include "settings/stored_window.h"

namespace vistrel {
namespace {

const QScreen* ScreenHolding(Point device) {
    for (const QScreen* s : QGuiApplication::screens())
        if (DeviceGeometry(*s).contains(device.x, device.y)) return s;
    return QGuiApplication::primaryScreen();
}

// The smallest rectangle in device-independent pixels that holds `device`, on
// the monitor holding its top-left corner (the primary one when none does).
Rect IndependentFromDevice(const Rect& device) {
    const QScreen* s = ScreenHolding({device.left, device.top});
    if (!s) return device;
    const qreal ratio = s->devicePixelRatio();
    const QPoint origin = s->geometry().topLeft();
    auto in = [ratio](int v, int o) { return o + int(std::floor((v - o) / ratio)); };
    auto out = [ratio](int v, int o) { return o + int(std::ceil((v - o) / ratio)); };
    return {in(device.left, origin.x()), in(device.top, origin.y()), out(device.right, origin.x()),
            out(device.bottom, origin.y())};
}

// The free part of `primary` (the primary monitor, device-independent): without
// the panels and docks the desktop keeps along the primary monitor's edges.
Rect AvailablePart(const Rect& primary) {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return primary;
    const QRect g = s->geometry(), a = s->availableGeometry();
    return {primary.left + std::max(0, a.left() - g.left()),
            primary.top + std::max(0, a.top() - g.top()),
            primary.right - std::max(0, g.right() - a.right()),
            primary.bottom - std::max(0, g.bottom() - a.bottom())};
}

}  // namespace

StoredWindow LoadStoredWindow(SettingsStore& store, const std::vector<Rect>& deviceMonitors,
                              std::string& error) {
    std::vector<Rect> monitors;
    monitors.reserve(deviceMonitors.size());
    for (const Rect& r : deviceMonitors) monitors.push_back(IndependentFromDevice(r));
    const Rect firstStart = monitors.empty() ? Rect{} : AvailablePart(monitors.front());
    return StartupWindow(store, monitors, firstStart, error);
}

}  // namespace vistrel
