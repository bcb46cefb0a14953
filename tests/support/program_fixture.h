// A fixture that runs the real program on the current X server, with its own
// settings folder, and finds its zoom view on the screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/clipboard_image.h"
#include "tests/support/program_session.h"

namespace vistrel::e2e {

class ProgramTest : public ::testing::Test, public ProgramSession {
  protected:
    void SetUp() override { Begin("e2e"); }
    void TearDown() override { End(); }

    // Waits until the screen's `area` shows `expected` exactly.
    ::testing::AssertionResult Shows(const Rect& area, const Bitmap& expected) {
        std::string why;
        if (ScreenShows(area, expected, &why)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }
    // Waits until the clipboard holds `expected` exactly.
    ::testing::AssertionResult Holds(const Bitmap& expected) {
        std::string why;
        if (ClipboardHolds(expected, &why)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << why;
    }
    // Waits for `condition`; on failure says that `what` never came.
    static ::testing::AssertionResult Came(const std::function<bool()>& condition,
                                           const std::string& what) {
        if (testing::WaitFor(condition)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << testing::NeverCame(what);
    }
};

inline Bitmap ProgramSession::ClipboardImage() {
    return ClipboardPng();
}

}  // namespace vistrel::e2e
