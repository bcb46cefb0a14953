#include "platform/device_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vistrel {

QRect DeviceGeometry(const QScreen& s) {
    const QRect g = s.geometry();
    const qreal dpr = s.devicePixelRatio();
    return {g.topLeft(), QSize(qRound(g.width() * dpr), qRound(g.height() * dpr))};
}

namespace {

const QScreen* ScreenHolding(QPoint device) {
    for (const QScreen* s : QGuiApplication::screens())
        if (DeviceGeometry(*s).contains(device)) return s;
    return QGuiApplication::primaryScreen();
}

}  // namespace

Point DeviceFromIndependent(QPoint independent) {
    const QScreen* s = QGuiApplication::screenAt(independent);
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return {independent.x(), independent.y()};
    const qreal dpr = s->devicePixelRatio();
    const QPoint o = s->geometry().topLeft();
    return {o.x() + qRound((independent.x() - o.x()) * dpr),
            o.y() + qRound((independent.y() - o.y()) * dpr)};
}

Rect IndependentFromDevice(const Rect& device) {
    const QScreen* s = ScreenHolding({device.left, device.top});
    if (!s) return device;
    const qreal dpr = s->devicePixelRatio();
    const QPoint origin = s->geometry().topLeft();
    // The smallest rectangle that holds the device one.
    auto in = [dpr](int v, int o) { return o + int(std::floor((v - o) / dpr)); };
    auto out = [dpr](int v, int o) { return o + int(std::ceil((v - o) / dpr)); };
    return {in(device.left, origin.x()), in(device.top, origin.y()), out(device.right, origin.x()),
            out(device.bottom, origin.y())};
}

std::vector<Rect> IndependentFromDevice(const std::vector<Rect>& device) {
    std::vector<Rect> result;
    result.reserve(device.size());
    for (const Rect& r : device) result.push_back(IndependentFromDevice(r));
    return result;
}

Rect AvailablePart(const Rect& primary) {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return primary;
    const QRect g = s->geometry(), a = s->availableGeometry();
    return {primary.left + std::max(0, a.left() - g.left()),
            primary.top + std::max(0, a.top() - g.top()),
            primary.right - std::max(0, g.right() - a.right()),
            primary.bottom - std::max(0, g.bottom() - a.bottom())};
}

int LogicalPpi(const QWidget& window) {
    const QScreen* s = window.screen();
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

}  // namespace vistrel
