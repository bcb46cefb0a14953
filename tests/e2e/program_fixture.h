// A fixture that runs the real program on the current X server, with its own
// settings folder, and finds its zoom view on the screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "x_session.h"

namespace vistrel::e2e {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        x_ = std::make_unique<XSession>();
        x_->PaintPattern();
        config_ = std::filesystem::temp_directory_path() /
                  ("vistrel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++runs_));
        std::filesystem::remove_all(config_);
        std::filesystem::create_directories(config_ / "Orbanite");
        std::filesystem::permissions(config_, std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        program_.reset();
        std::filesystem::remove_all(config_);
    }

    std::filesystem::path SettingsFile() const { return config_ / "Orbanite" / "Tavorix.ini"; }

    // Writes the settings file the program will start with.
    void StoreSettings(const std::string& generalSection) {
        std::ofstream(SettingsFile()) << "[General]\n" << generalSection;
    }

    // Starts the program and waits for its window; false if it did not appear.
    bool Start(std::vector<std::string> env = {}) {
        env.push_back("XDG_CONFIG_HOME=" + config_.string());
        env.push_back("VISTREL_SCREEN=x11");
        env.push_back("XDG_RUNTIME_DIR=" + config_.string());
        program_ = std::make_unique<Program>(VISTREL_PROGRAM_PATH, env);
        window_ = x_->FindWindow("Vistrel", std::chrono::seconds(10));
        Settle(300);
        return window_ != 0;
    }

    // The zoom view on the screen: inside the client area at (14, 16), the client
    // size less 37 across and 121 down (no window manager: no frame).
    Rect ViewRect() {
        const Rect c = x_->ClientRect(window_);
        return {c.left + 14, c.top + 16, c.right - 23, c.bottom - 105};
    }

    // Moves the pointer and lets a few passes run.
    void PointAt(int x, int y) {
        x_->MovePointer(x, y);
        Settle(250);
    }

    std::unique_ptr<XSession> x_;
    std::unique_ptr<Program> program_;
    Window window_ = 0;
    std::filesystem::path config_;
    static inline int runs_ = 0;
};

}  // namespace vistrel::e2e
