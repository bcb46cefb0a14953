// Which window system this session runs: asked before the application object
// exists (which one Qt should use) and after (which one it uses).
#pragma once

namespace vistrel {

// XDG_SESSION_TYPE is "wayland", or a compositor answers on the socket that
// WAYLAND_DISPLAY names.
bool InWaylandSession();

// Before the application object exists: in a Wayland session with XWayland, the
// window runs as an X11 client (stay-on-top and the window position keep
// working there), unless QT_QPA_PLATFORM says otherwise; so it does in an X11
// session that WAYLAND_DISPLAY, left over, says is Wayland.
void ChooseWindowSystem();

// Qt runs on X11 (its xcb platform), natively or through XWayland.
bool QtOnX11();

}  // namespace vistrel
