// tavorix.exe --help tells what applies on Windows: the registry key, and the
// one environment variable the Windows program reads.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_output.h"
#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

// Runs tavorix.exe --help straight through the wine loader, with only the shared prefix's
// environment put before it, so no X session, window or registry values take part.
TEST(WineHelp, TellsWhatAppliesOnWindows) {
    std::string command;
    for (const std::string& e : WineProgramSession::Prefix().Environment())
        command.append(e).append(" ");
    command.append(kWineLoader).append(" '").append(VISTREL_WINDOWS_PROGRAM_PATH);
    command.append("' --help 2>/dev/null");
    const std::string help = CommandOutput(command);
    // rfind from position 0 holds only when the output begins with the usage line, not merely
    // contains it.
    ASSERT_EQ(help.rfind("Usage: tavorix [--help | --version]", 0), 0u) << help;
    for (const char* told : {"HKEY_CURRENT_USER\\SOFTWARE\\Orbanite\\Tavorix",
                             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orbanite\\Tavorix", "VISTREL_SCREEN",
                             "windows (the", "Ctrl+C"})
        EXPECT_NE(help.find(told), std::string::npos) << "tells of " << told << "\n" << help;
    // Any of these found anywhere in the output fails, even as part of a longer word.
    for (const char* untrue : {"DISPLAY", "XDG_CONFIG_HOME", "VISTREL_NO_SHM", "QT_QPA_PLATFORM",
                               "portal", "x11", ".ini"})
        EXPECT_EQ(help.find(untrue), std::string::npos) << "no " << untrue << "\n" << help;
}

}  // namespace
}  // namespace vistrel::e2e
