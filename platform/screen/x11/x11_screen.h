// Screen services over Xlib, for X11 sessions (XWayland's windows included).
#pragma once

#include <memory>
#include <string>

#include "platform/screen/screen_backend.h"
#include "platform/screen/screen_services.h"

namespace vistrel {

// Null, with the reason in `whyNot`, when the X display cannot be opened.
std::unique_ptr<ScreenServices> CreateX11ScreenServices(std::string* whyNot);

// The table's row: X11 where Qt runs on X11.
extern const ScreenBackend kX11Backend;

}  // namespace vistrel
