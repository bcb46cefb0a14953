// Qt lays windows out in device-independent pixels; the screen services work in
// the screen's device pixels. The conversions between the two, per monitor:
// Qt keeps each monitor's top-left corner in device pixels and divides the
// distances from it by the monitor's device pixel ratio.
#pragma once

#include <QRect>

#include "core/geometry.h"

class QScreen;
class QWidget;

namespace vistrel {

// The monitor's rectangle in device pixels.
QRect DeviceGeometry(const QScreen& s);
// A point in device-independent pixels in device pixels, on the monitor holding
// it (the primary monitor when none does).
Point DeviceFromIndependent(QPoint independent);

// The logical pixels per inch of the monitor `window` is on, rounded.
int LogicalPpi(const QWidget& window);

}  // namespace vistrel
