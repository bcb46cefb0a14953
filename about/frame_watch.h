// Tells when a window manager may have framed a top-level window, or changed
// its frame, however late that comes: on the window's moves, resizes and
// showing, and (on X11) when the window manager sets a property on it, as it
// sets _NET_FRAME_EXTENTS. A window manager owes no frame by any deadline.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vistrel {

class FrameWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    explicit FrameWatch(QWidget& window);
    ~FrameWatch() override;

  signals:
    // Once the window system's news has been taken in: the window's frame
    // (QWindow::frameMargins, framePosition) may differ from when last told.
    void FrameMayHaveChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    // After the event now being handled, when Qt has taken in what it tells.
    void TellSoon();

    QPointer<QWidget> window_;
    bool told_ = false;  // a telling is queued
};

}  // namespace vistrel
