/*
 * Converts Qt's device-independent coordinates to device pixels by each screen's ratio, keeping a
 * screen's top-left corner unscaled and scaling only offsets from it.
 */
#include "platform/device_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vistrel {

QRect DeviceGeometry(const QScreen& s) {
    const QRect g = s.geometry();
    const qreal dpr = s.devicePixelRatio();
    // At ratio 1.5, 1280 by 720 becomes 1920 by 1080.
    return {g.topLeft(), QSize(qRound(g.width() * dpr), qRound(g.height() * dpr))};
}

Point DeviceFromIndependent(QPoint independent) {
    const QScreen* s = QGuiApplication::screenAt(independent);
    if (!s) s = QGuiApplication::primaryScreen();
    // With no screen at all the point is returned unscaled.
    if (!s) return {independent.x(), independent.y()};
    const qreal dpr = s->devicePixelRatio();
    const QPoint o = s->geometry().topLeft();
    return {o.x() + qRound((independent.x() - o.x()) * dpr),
            o.y() + qRound((independent.y() - o.y()) * dpr)};
}

int LogicalPpi(const QWidget& window) {
    const QScreen* s = window.screen();
    // 96 where the window has no screen.
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

}  // namespace vistrel
