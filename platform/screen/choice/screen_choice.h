// Picks the screen backend once, at start-up, from the backend table
// (platform/screen/CMakeLists.txt).
#pragma once

#include <memory>

#include "platform/screen/screen_backend.h"
#include "platform/screen/screen_services.h"

namespace vistrel {

// The backend for this session: VISTREL_SCREEN names one of the table's (any
// other value is said on standard error and ignored); otherwise the first row
// that is available here (the screen-cast portal in a Wayland session, X11
// where Qt runs on X11, the Win32 one on Windows, the portable Qt one
// everywhere). A backend that cannot be had is said on standard error, and the
// automatic choice goes on below it.
std::unique_ptr<ScreenServices> CreateScreenServices(const ScreenOptions& options = {});

}  // namespace vistrel
