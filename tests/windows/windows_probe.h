// What Windows itself says of the windows of a program under wine: the small
// Win32 programs of probes/, run in the tests' wine prefix.
#pragma once

#include <string>
#include <vector>

#include "core/geometry.h"
#include "tests/windows/wine_prefix.h"

namespace vistrel::e2e {

// A window as GetWindowRect and ClientToScreen give it.
struct ProbedWindow {
    Rect outer;    // the window's rectangle, frame and caption included
    Point client;  // its client area's top-left corner
};

// The visible top-level windows titled `title`; with a width and a height, the
// first of them is first given that outer size by SetWindowPos.
std::vector<ProbedWindow> ProbeWindows(const WinePrefix& prefix, const std::string& title,
                                       int width = 0, int height = 0);

// The path of a probe program (window_probe, clipboard_holder) for wine to run.
std::string ProbePath(const std::string& name);

}  // namespace vistrel::e2e
