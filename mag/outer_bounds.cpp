#include "mag/outer_bounds.h"

#include <algorithm>

#include "platform/native_frame.h"
#include "settings/stored_values.h"

namespace vistrel {

OuterBounds::OuterBounds(QWidget& window) : window_(window), minimum_(kMinimumOuterSize) {}

void OuterBounds::Set(int left, int top, int width, int height) {
    wantedOuter_ = QSize(std::max(width, minimum_), std::max(height, minimum_));
    if (const std::optional<QMargins> margins = NativeFrameMargins(window_)) {
        // The window system tells its frame before the window is shown: the
        // client area goes inside the outer rectangle, which is then exactly
        // the window's rectangle.
        native_ = true;
        frameMargins_ =
            QSize(margins->left() + margins->right(), margins->top() + margins->bottom());
        ApplyMinimum();
        window_.setGeometry(QRect(QPoint(left, top), wantedOuter_).marginsRemoved(*margins));
        wantedOuter_ = QSize();
        return;
    }
    // The window system places the frame at (left, top); the client area is the
    // outer size less the frame, which is known once the window is shown.
    window_.move(left, top);
    RequestClientSize(wantedOuter_ - frameMargins_);
}

void OuterBounds::RequestClientSize(QSize size) {
    requestedClient_ = size.expandedTo(window_.minimumSize());
    window_.resize(requestedClient_);
}

QSize OuterBounds::Size() const {
    // Natively, the client size as Qt has it (a resize is laid out before the
    // window system has done it) and the frame the window system reports.
    return window_.size() + (native_ ? frameMargins_ : MarginsNow());
}

QSize OuterBounds::MarginsNow() const {
    const QRect frame = window_.frameGeometry();
    // A client at its frame's top-left corner has no frame (no window manager):
    // any other difference of sizes is the window system's client size lagging
    // behind a move and resize for a moment (a "frame" hundreds of pixels wide),
    // and a size asked for on it would undo the resize.
    if (frame.topLeft() == window_.geometry().topLeft()) return {0, 0};
    return frame.size() - window_.size();
}

void OuterBounds::FollowFrame() {
    if (native_) {
        const std::optional<QMargins> m = NativeFrameMargins(window_);
        const QSize margins = m ? QSize(m->left() + m->right(), m->top() + m->bottom()) : QSize();
        if (m && margins != frameMargins_) {
            frameMargins_ = margins;
            ApplyMinimum();
        }
        return;
    }
    // Once shown, the asked-for size is done with when someone else (the user, the
    // window manager) resized the window since.
    if (wantedOuter_.isValid() && window_.isVisible() && window_.size() != requestedClient_)
        wantedOuter_ = QSize();
    const QSize margins = MarginsNow();
    if (margins != frameMargins_) {
        frameMargins_ = margins;
        ApplyMinimum();
        if (wantedOuter_.isValid()) RequestClientSize(wantedOuter_ - margins);
    }
    // ... or when it took effect.
    if (wantedOuter_.isValid() && window_.isVisible() && Size() == wantedOuter_)
        wantedOuter_ = QSize();
}

void OuterBounds::SetMinimum(int outer) {
    if (outer == minimum_) return;
    minimum_ = outer;
    if (wantedOuter_.isValid()) wantedOuter_ = wantedOuter_.expandedTo(QSize(outer, outer));
    ApplyMinimum();
}

void OuterBounds::ApplyMinimum() {
    window_.setMinimumSize(std::max(0, minimum_ - frameMargins_.width()),
                           std::max(0, minimum_ - frameMargins_.height()));
}

QRect OuterBounds::Stored() const {
    if (native_)
        if (const std::optional<QRect> outer = NativeOuterRect(window_)) return *outer;
    return {window_.frameGeometry().topLeft(), wantedOuter_.isValid() ? wantedOuter_ : Size()};
}

}  // namespace vistrel
