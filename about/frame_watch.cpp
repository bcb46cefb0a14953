#include "about/frame_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

// Where X11's headers are there, the X11 platform may be running: its events are
// read (as plain structures, nothing of xcb's is called).
#if __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define VISTREL_XCB_EVENTS 1
#endif

namespace vistrel {

FrameWatch::FrameWatch(QWidget& window) : window_(&window) {
    window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameWatch::~FrameWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ &&
        (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show))
        TellSoon();
    return false;
}

bool FrameWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#ifdef VISTREL_XCB_EVENTS
    // A property of ours changed (the frame's extents among them). Qt notes the
    // new extents while handling the event, after this filter: hence soon.
    if (type == "xcb_generic_event_t" && window_ && window_->isVisible() &&
        window_->windowHandle()) {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            static_cast<const xcb_property_notify_event_t*>(message)->window ==
                window_->windowHandle()->winId())
            TellSoon();
    }
#else
    (void)type;
    (void)message;
#endif
    return false;
}

void FrameWatch::TellSoon() {
    if (told_) return;
    told_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            told_ = false;
            emit FrameMayHaveChanged();
        },
        Qt::QueuedConnection);
}

}  // namespace vistrel
