// Screen services over the Win32 API. No Qt: built and tested with the core
// alone.
#pragma once

#include <memory>

#include "platform/screen/screen_backend.h"
#include "platform/screen/screen_services.h"

namespace vistrel {

std::unique_ptr<ScreenServices> CreateWindowsScreenServices();

// The table's row: on Windows, always.
extern const ScreenBackend kWindowsBackend;

}  // namespace vistrel
