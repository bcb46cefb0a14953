#include "mag/outer_bounds.h"

#include <algorithm>

#include "mag/logic/settings.h"

namespace vistrel {

void OuterBounds::Set(int left, int top, int width, int height) {
    // The window system places the frame at (left, top); the client area is the
    // outer size less the frame, which is known once the window is shown.
    wantedOuter_ = QSize(std::max(width, kMinimumOuterSize), std::max(height, kMinimumOuterSize));
    window_.move(left, top);
    RequestClientSize(wantedOuter_ - frameMargins_);
}

void OuterBounds::RequestClientSize(QSize size) {
    requestedClient_ = size.expandedTo(window_.minimumSize());
    window_.resize(requestedClient_);
}

void OuterBounds::FollowFrame() {
    const QSize margins = window_.frameGeometry().size() - window_.size();
    if (margins != frameMargins_) {
        frameMargins_ = margins;
        window_.setMinimumSize(std::max(0, kMinimumOuterSize - margins.width()),
                               std::max(0, kMinimumOuterSize - margins.height()));
        if (wantedOuter_.isValid()) RequestClientSize(wantedOuter_ - margins);
    }
    // Once shown, the asked-for size is done with when it took effect, or when
    // someone else (the user, the window manager) resized the window since.
    if (wantedOuter_.isValid() && window_.isVisible() &&
        (Size() == wantedOuter_ || window_.size() != requestedClient_))
        wantedOuter_ = QSize();
}

QRect OuterBounds::Stored() const {
    const QRect outer = window_.frameGeometry();
    return {outer.topLeft(), wantedOuter_.isValid() ? wantedOuter_ : outer.size()};
}

}  // namespace vistrel
