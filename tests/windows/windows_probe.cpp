#include "tests/windows/windows_probe.h"

#include <sstream>

#include "tests/support/command_output.h"

namespace vistrel::e2e {

std::string ProbePath(const std::string& name) {
    return std::string(VISTREL_WINE_PROBES_DIR) + "/" + name + ".exe";
}

std::vector<ProbedWindow> ProbeWindows(const WinePrefix& prefix, const std::string& title,
                                       int width, int height) {
    std::string command;
    for (const std::string& e : prefix.Environment()) command += e + " ";
    command += std::string(kWineLoader) + " '" + ProbePath("window_probe") + "' '" + title + "'";
    if (width > 0) command += " " + std::to_string(width) + " " + std::to_string(height);
    std::istringstream lines(CommandOutput(command + " 2>/dev/null"));
    std::vector<ProbedWindow> windows;
    ProbedWindow w;
    while (lines >> w.outer.left >> w.outer.top >> w.outer.right >> w.outer.bottom >> w.client.x >>
           w.client.y)
        windows.push_back(w);
    return windows;
}

}  // namespace vistrel::e2e
