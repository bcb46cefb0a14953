#include "mag/view_widget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace vistrel {

ViewWidget::ViewWidget(const Bitmap& bitmap, QWidget* parent) : QWidget(parent), bitmap_(bitmap) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ViewWidget::SetMessage(const QString& message) {
    if (message == message_) return;
    message_ = message;
    update();
}

void ViewWidget::paintEvent(QPaintEvent*) {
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
    // One bitmap pixel to one screen pixel: no scaling, so no smoothing.
    painter.drawImage(QPoint(0, 0), image);
}

}  // namespace vistrel
