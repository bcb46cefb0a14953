// Where Qt's frame geometry is the outer rectangle: the window system reports
// nothing of its own here.
#include "platform/native_frame.h"

namespace vistrel {

std::optional<QRect> NativeOuterRect(const QWidget&) {
    return std::nullopt;
}

std::optional<QMargins> NativeFrameMargins(QWidget&) {
    return std::nullopt;
}

}  // namespace vistrel
