// A fixture that runs the real program on the current X server, with its own
// settings folder, and finds its zoom view on the screen.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/clipboard_image.h"
#include "tests/support/program_session.h"

namespace vistrel::e2e {

class ProgramTest : public ::testing::Test, public ProgramSession {
  protected:
    void SetUp() override { Begin("e2e"); }
    void TearDown() override { End(); }
};

inline Bitmap ProgramSession::ClipboardImage() {
    return ClipboardPng();
}

}  // namespace vistrel::e2e
