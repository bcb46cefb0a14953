#include "mag/view_widget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vistrel {

ViewWidget::ViewWidget(const Bitmap& bitmap, QWidget* parent) : QWidget(parent), bitmap_(bitmap) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ViewWidget::SetMessage(const QString& message) {
    if (message == message_) return;
    message_ = message;
    update();
}

QSize ViewWidget::DeviceSize() const {
    // Whole device pixels inside the widget, at any scale.
    const qreal dpr = devicePixelRatioF();
    return {int(std::floor(width() * dpr + 1e-6)), int(std::floor(height() * dpr + 1e-6))};
}

void ViewWidget::UpdatePixels(const QRect& pixels) {
    // Whole logical pixels around them, at any scale.
    const qreal dpr = devicePixelRatioF();
    update(QRectF(pixels.x() / dpr, pixels.y() / dpr, pixels.width() / dpr, pixels.height() / dpr)
               .toAlignedRect());
}

void ViewWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    if (!message_.isEmpty()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap,
                         message_);
        return;
    }
    const QImage image = BitmapAsImage(bitmap_);
    if (image.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    // One bitmap pixel to one device pixel: the painter's own scale to the device
    // is undone, so the picture is copied, never resampled.
    const qreal dpr = devicePixelRatioF();
    if (image.size() != DeviceSize()) painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    // Only the pixels being painted are taken into the backing store's format, by
    // a copy faster than Qt's own conversion of a 24-bit picture. One more pixel
    // around them covers Qt's own rounding to device pixels at fractional scales.
    const QRect r = e->rect();
    const QRect pixels = QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr)
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1) &
                         image.rect();
    if (PaintIntoStore(painter, pixels)) {
        painted_ = QImage();  // not needed while the store takes the pixels itself
    } else {
        CopyIntoRgb32(bitmap_, pixels, painted_);
        if (painted_.isNull())  // no memory for the copy
            painter.drawImage(QPoint(0, 0), image);
        else
            painter.drawImage(pixels.topLeft(), painted_, pixels);
    }
    if (note_.isEmpty()) return;
    painter.resetTransform();
    const QRect strip(0, 0, width(), fontMetrics().height() + 4);
    painter.fillRect(strip, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(note_, Qt::ElideRight, strip.width() - 8));
}

bool ViewWidget::PaintIntoStore(QPainter& painter, const QRect& pixels) {
    // Where the painter draws straight into a 32-bit image (a raster backing store)
    // and only shifts whole device pixels, the pixels are written there at once,
    // with no copy of the picture in between.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return false;
    auto* store = static_cast<QImage*>(device);
    if (!store->isDetached()) return false;  // writing would first copy it away
    const QTransform t = painter.deviceTransform();
    const QPoint offset(qRound(t.dx()), qRound(t.dy()));
    if (t.type() > QTransform::TxTranslate || QPointF(offset) != QPointF(t.dx(), t.dy()))
        return false;
    // Only inside what Qt lets this widget paint now: the part to repaint, less
    // anything that lies over the view.
    const QRegion allowed = engine->systemClip();
    if (allowed.isEmpty()) return false;
    const QRegion target = allowed & pixels.translated(offset);
    for (const QRect& r : target)
        if (!CopyIntoRgb32At(bitmap_, r.translated(-offset), *store, r.topLeft())) return false;
    return true;
}

void ViewWidget::SetNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    update();
}

}  // namespace vistrel
