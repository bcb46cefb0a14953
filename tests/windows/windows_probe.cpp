/*
 * Runs window_probe.exe under wine with the prefix's environment set before the loader, and reads
 * back one ProbedWindow per line of six numbers it prints; ProbePath joins the build's probe
 * directory with a program's name.
 */
#include "tests/windows/windows_probe.h"

#include <sstream>

#include "tests/support/command_output.h"

namespace vistrel::e2e {

std::string ProbePath(const std::string& name) {
    std::string path = VISTREL_WINE_PROBES_DIR;
    return path.append("/").append(name).append(".exe");
}

std::vector<ProbedWindow> ProbeWindows(const WinePrefix& prefix, const std::string& title,
                                       int width, int height) {
    std::string command;
    for (const std::string& e : prefix.Environment()) command.append(e).append(" ");
    command.append(kWineLoader).append(" '").append(ProbePath("window_probe")).append("' '");
    command.append(title).append("'");
    // Only a positive width adds the size arguments, so the default of zero asks for no resize.
    if (width > 0)
        command.append(" ")
            .append(std::to_string(width))
            .append(" ")
            .append(std::to_string(height));
    // Wine's own messages are dropped, leaving only the probe's lines to parse.
    command.append(" 2>/dev/null");
    std::istringstream lines(CommandOutput(command));
    std::vector<ProbedWindow> windows;
    ProbedWindow w;
    // Reading stops at the first line that does not give six numbers.
    while (lines >> w.outer.left >> w.outer.top >> w.outer.right >> w.outer.bottom >> w.client.x >>
           w.client.y)
        windows.push_back(w);
    return windows;
}

}  // namespace vistrel::e2e
