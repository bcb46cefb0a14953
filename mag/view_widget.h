// The zoom view: shows the view bitmap one to one on the device pixels, or a plain message when the
// screen cannot be read.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/bitmap.h"
#include "platform/bitmap_image.h"

class QPainter;

namespace vistrel {

class ViewWidget : public QWidget {
    Q_OBJECT
  public:
    ViewWidget(const Bitmap& bitmap, QWidget* parent);
    void SetMessage(const QString& message);
    // One line over the top of the picture, for what the view cannot tell while it
    // still shows the screen (empty: none). It is never part of the view bitmap.
    void SetNote(const QString& note);
    const QString& Note() const { return note_; }
    // Repaints the part of the view over these bitmap (device) pixels.
    void UpdatePixels(const QRect& pixels);
    // The view's size in device pixels: what the view bitmap must measure.
    QSize DeviceSize() const;
    const QString& Message() const { return message_; }

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    // Writes the bitmap's `pixels` straight into the backing store where it is a
    // 32-bit image; false where the painter has to draw them.
    bool PaintIntoStore(QPainter& painter, const QRect& pixels);

    const Bitmap& bitmap_;
    QImage painted_;  // the bitmap in the backing store's format, as far as it was painted
    QString message_;
    QString note_;
};

}  // namespace vistrel
