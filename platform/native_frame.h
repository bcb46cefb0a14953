// A top-level window's outer rectangle as the window system itself reports it,
// where Qt's own idea of the frame is not that rectangle. On Windows, Qt 6
// takes the resize borders for the invisible ones that the desktop window
// manager of Windows 10 draws, and leaves them out of the frame geometry it
// reports; it places a window by the same rule, except where the window's
// corner lies on no monitor, where it takes no borders at all. Where the
// borders are drawn (wine, or a theme without them) neither is the window's
// rectangle, and a window stored left of the primary monitor crept right by a
// border's width at every run. GetWindowRect is the rectangle SetWindowPos
// and MoveWindow take, so what is read is what is placed. Elsewhere there is
// none, and Qt's frame geometry is the outer rectangle.
#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace vistrel {

// The window's rectangle in Qt's units (device-independent pixels); while it
// is minimised, the rectangle it has when restored. None where the window
// system reports none, or while the window has no native window yet.
std::optional<QRect> NativeOuterRect(const QWidget& window);

// The frame around the client area, from the same rectangle, in Qt's units.
// Makes the native window when it does not exist yet. None where the window
// system reports none, or while the window is minimised.
std::optional<QMargins> NativeFrameMargins(QWidget& window);

}  // namespace vistrel
