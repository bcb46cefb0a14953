// The window's rectangle from GetWindowRect: the rectangle Windows itself keeps
// for the window, borders and caption included, which SetWindowPos and
// MoveWindow take. (DwmGetWindowAttribute with DWMWA_EXTENDED_FRAME_BOUNDS would
// leave out the invisible resize borders of Windows 10 and 11: a rectangle
// nothing places a window by, so a stored window would move by the borders at
// every start; wine has no desktop window manager to answer it.)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <QScreen>
#include <QWidget>

#include "platform/native_frame.h"

namespace vistrel {
namespace {

// Device pixels to Qt's units: Qt keeps a monitor's top-left corner in device
// pixels and divides the distances from it by the monitor's device pixel ratio.
class ToIndependent {
  public:
    explicit ToIndependent(const QWidget& window) {
        if (const QScreen* s = window.screen()) {
            ratio_ = s->devicePixelRatio();
            origin_ = s->geometry().topLeft();
        }
    }
    int X(long x) const { return origin_.x() + qRound((x - origin_.x()) / ratio_); }
    int Y(long y) const { return origin_.y() + qRound((y - origin_.y()) / ratio_); }
    int Length(long length) const { return qRound(length / ratio_); }

  private:
    qreal ratio_ = 1;
    QPoint origin_;
};

// The frame's widths in device pixels, and the client area's top-left corner.
struct DeviceFrame {
    RECT client{};  // on the screen
    QMargins frame;
};

std::optional<DeviceFrame> FrameOf(HWND hwnd) {
    RECT outer{}, client{};
    POINT origin{0, 0};
    if (!GetWindowRect(hwnd, &outer) || !GetClientRect(hwnd, &client) ||
        !ClientToScreen(hwnd, &origin))
        return std::nullopt;
    DeviceFrame f;
    f.client = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    f.frame = QMargins(f.client.left - outer.left, f.client.top - outer.top,
                       outer.right - f.client.right, outer.bottom - f.client.bottom);
    return f;
}

QMargins Independent(const ToIndependent& in, const QMargins& m) {
    return QMargins(in.Length(m.left()), in.Length(m.top()), in.Length(m.right()),
                    in.Length(m.bottom()));
}

}  // namespace

std::optional<QRect> NativeOuterRect(const QWidget& window) {
    const HWND hwnd = reinterpret_cast<HWND>(window.internalWinId());
    if (!hwnd) return std::nullopt;
    const ToIndependent in(window);
    if (IsIconic(hwnd)) {
        // The restored rectangle, which Windows keeps in the coordinates of the
        // monitor's work area.
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(hwnd, &placement)) return std::nullopt;
        RECT r = placement.rcNormalPosition;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY), &monitor))
            OffsetRect(&r, monitor.rcWork.left - monitor.rcMonitor.left,
                       monitor.rcWork.top - monitor.rcMonitor.top);
        return QRect(in.X(r.left), in.Y(r.top), in.Length(r.right - r.left),
                     in.Length(r.bottom - r.top));
    }
    // The client area, which Qt places in whole units, and the frame around it
    // in units as NativeFrameMargins gives it: read so, a rectangle placed by
    // those margins comes back as it was at any scale (at 100 % this is the
    // window's rectangle to the pixel).
    const std::optional<DeviceFrame> f = FrameOf(hwnd);
    if (!f) return std::nullopt;
    const QRect client(in.X(f->client.left), in.Y(f->client.top),
                       in.Length(f->client.right - f->client.left),
                       in.Length(f->client.bottom - f->client.top));
    return client.marginsAdded(Independent(in, f->frame));
}

std::optional<QMargins> NativeFrameMargins(QWidget& window) {
    const HWND hwnd = reinterpret_cast<HWND>(window.winId());
    if (!hwnd || IsIconic(hwnd)) return std::nullopt;
    const std::optional<DeviceFrame> f = FrameOf(hwnd);
    if (!f) return std::nullopt;
    return Independent(ToIndependent(window), f->frame);
}

}  // namespace vistrel
