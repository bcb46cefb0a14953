// Tests that need a tool the build does not. Without the tool a test is skipped
// with the tool's name; where every tool is meant to be there
// (VISTREL_REQUIRE_TOOLS=1, as scripts/test sets it) a missing one fails instead,
// so that nothing is skipped silently.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vistrel::testing {

// True if `tool` is a command on the PATH or an executable path.
inline bool ToolInstalled(const std::string& tool) {
    const std::string probe = "command -v '" + tool + "' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

inline bool EveryToolRequired() {
    const char* required = std::getenv("VISTREL_REQUIRE_TOOLS");
    return required && std::string(required) == "1";
}

}  // namespace vistrel::testing

// Skips the current test (or, with VISTREL_REQUIRE_TOOLS=1, fails it) unless
// `tool` is installed. Use at the start of a test or of SetUp.
#define VISTREL_REQUIRE_TOOL(tool)                                                         \
    do {                                                                                   \
        if (!::vistrel::testing::ToolInstalled(tool)) {                                    \
            if (::vistrel::testing::EveryToolRequired())                                   \
                FAIL() << (tool) << " is missing, and VISTREL_REQUIRE_TOOLS=1 says every " \
                       << "tool is there";                                                 \
            GTEST_SKIP() << "needs " << (tool) << ", which is not installed";              \
        }                                                                                  \
    } while (false)
