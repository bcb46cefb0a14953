// A native Wayland window named for the screen-cast portal's dialog: exported
// through the compositor's xdg-foreign protocol, whose handle the portal hands
// to its dialog so that the dialog belongs to the window.
#pragma once

#include <string>

class QWindow;

namespace vistrel {

// "wayland:HANDLE" for `window`, exported while the window lives; empty where
// the compositor offers no xdg-foreign exporter or the window has no surface.
std::string ExportWaylandParent(QWindow* window);

}  // namespace vistrel
