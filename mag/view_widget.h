// The zoom view: shows the view bitmap one to one, or a plain message when the
// screen cannot be read.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/bitmap.h"
#include "platform/bitmap_image.h"

namespace vistrel {

class ViewWidget : public QWidget {
    Q_OBJECT
  public:
    ViewWidget(const Bitmap& bitmap, QWidget* parent);
    void SetMessage(const QString& message);
    const QString& Message() const { return message_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    const Bitmap& bitmap_;
    QString message_;
};

}  // namespace vistrel
