// The program's window as XWayland shows it, found with xdotool.
#pragma once

#include <chrono>
#include <string>

#include "tests/support/command_output.h"
#include "tests/support/wait.h"

namespace vistrel::wayland {

// The id of the visible X window whose name matches `pattern` (a regular
// expression), waiting for it to be mapped; empty if none came.
inline std::string MappedWindow(const std::string& pattern) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(testing::kPatience);
    return e2e::CommandOutput("timeout " + std::to_string(seconds.count()) +
                              " xdotool search --sync --onlyvisible --name '" + pattern + "'");
}

}  // namespace vistrel::wayland
