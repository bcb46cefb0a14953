// Portable screen services over Qt's screens, for window systems without a
// backend of their own.
#pragma once

#include <memory>

#include "platform/screen/screen_backend.h"
#include "platform/screen/screen_services.h"

namespace vistrel {

std::unique_ptr<ScreenServices> CreateQtScreenServices();

// The table's row: everywhere, the last one tried.
extern const ScreenBackend kQtBackend;

}  // namespace vistrel
