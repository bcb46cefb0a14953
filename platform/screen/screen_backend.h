// One row of the backend table (platform/screen/CMakeLists.txt): how the
// start-up choice knows a backend. Each backend's folder declares its row in its
// header and defines it beside its code.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/screen/screen_services.h"

namespace vistrel {

// What a backend may keep between runs, handed in by the program: the
// screen-cast portal's restore token, which lets the desktop skip its chooser.
struct ScreenOptions {
    std::string restoreToken;  // from the last run, may be empty or stale
    // Called on the GUI thread with each new token the desktop gives.
    std::function<void(const std::string&)> restoreTokenChanged;
};

struct ScreenBackend {
    const char* name;  // as VISTREL_SCREEN names it, and as ScreenServices::Name says
    // Whether this session is the backend's own: the automatic choice takes the
    // first row that says so.
    bool (*availableHere)();
    // A new backend; null, with the reason in `whyNot`, when the screen cannot
    // be read this way after all.
    std::unique_ptr<ScreenServices> (*makeOne)(const ScreenOptions& options, std::string* whyNot);
};

}  // namespace vistrel
