// A fixture that runs the real program on the current X server, with its own
// settings folder, and finds its zoom view on the screen.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/e2e/x_session.h"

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

    // The window's outer bounds: the client area and the frame around it.
    Rect OuterRect() {
        const Rect c = x_->ClientRect(window_);
        const std::vector<long> e = x_->FrameExtents(window_);
        return {c.left - static_cast<int>(e[0]), c.top - static_cast<int>(e[2]),
                c.right + static_cast<int>(e[1]), c.bottom + static_cast<int>(e[3])};
    }

    // The zoom view on the screen: inside the client area at (14, 16), as large as
    // the outer size less 37 across and 121 down.
    Rect ViewRect() {
        const Rect c = x_->ClientRect(window_);
        const Rect o = OuterRect();
        return {c.left + 14, c.top + 16, c.left + 14 + o.Width() - 37,
                c.top + 16 + o.Height() - 121};
    }

    // The image on the clipboard, as the program offers it in PNG; null if none.
    Bitmap ClipboardImage();

    // Moves the pointer and lets a few passes run.
    void PointAt(int x, int y) {
        x_->MovePointer(x, y);
        Settle(250);
    }

    std::unique_ptr<XSession> x_;
    std::unique_ptr<Program> program_;
    XWindow window_ = 0;
    std::filesystem::path config_;
    static inline int runs_ = 0;
};

inline Bitmap ProgramTest::ClipboardImage() {
    const std::string png = CommandOutput("xclip -selection clipboard -t image/png -o 2>/dev/null");
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                          static_cast<int>(png.size()), "PNG")
                             .convertToFormat(QImage::Format_RGB32);
    Bitmap out(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            std::uint8_t* p = out.ScanLine(y) + 3 * x;
            p[0] = qBlue(c), p[1] = qGreen(c), p[2] = qRed(c);
        }
    return out;
}

}  // namespace vistrel::e2e
