// Qt lays windows out in device-independent pixels; the screen services work in
// the screen's device pixels. The conversions between the two, per monitor:
// Qt keeps each monitor's top-left corner in device pixels and divides the
// distances from it by the monitor's device pixel ratio.
#pragma once

#include <QRect>

#include <vector>

#include "core/geometry.h"

class QScreen;
class QWidget;

namespace vistrel {

// The monitor's rectangle in device pixels.
QRect DeviceGeometry(const QScreen& s);
// A point in device-independent pixels in device pixels, on the monitor holding
// it (the primary monitor when none does).
Point DeviceFromIndependent(QPoint independent);

// A rectangle in device pixels, in device-independent pixels of the monitor
// holding its top-left corner (the primary monitor when none does).
Rect IndependentFromDevice(const Rect& device);
std::vector<Rect> IndependentFromDevice(const std::vector<Rect>& device);

// The free part of `primary` (the primary monitor, device-independent): without
// the panels and docks the desktop keeps along the primary monitor's edges.
Rect AvailablePart(const Rect& primary);

// The logical pixels per inch of the monitor `window` is on, rounded.
int LogicalPpi(const QWidget& window);

}  // namespace vistrel
