// The real program on the current X server, with a settings folder of its own
// and the test pattern on the root window: what the end-to-end tests and the
// soak share.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/images.h"
#include "tests/support/settings_path.h"
#include "tests/support/x_session.h"

namespace vistrel::e2e {

class ProgramSession {
  public:
    // Connects, paints the pattern and makes an empty settings folder.
    void Begin(const std::string& tag) {
        x_ = std::make_unique<XSession>();
        x_->PaintPattern();
        config_ =
            std::filesystem::temp_directory_path() /
            ("vistrel-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++runs_));
        std::filesystem::remove_all(config_);
        std::filesystem::create_directories(SettingsFile().parent_path());
        std::filesystem::permissions(config_, std::filesystem::perms::owner_all);
    }
    // Ends the program and removes the settings folder.
    void End() {
        program_.reset();
        std::filesystem::remove_all(config_);
    }

    std::filesystem::path Config() const { return config_; }
    std::filesystem::path SettingsFile() const { return testing::SettingsFileIn(config_.string()); }
    // Writes the settings file the program will start with.
    void StoreSettings(const std::string& generalSection) {
        std::ofstream(SettingsFile()) << "[General]\n" << generalSection;
    }

    // Starts the program and waits for its window; false if it did not appear.
    // With `errors`, its standard error goes to that file.
    bool Start(std::vector<std::string> env = {}, const std::string& errors = "") {
        env.push_back("XDG_CONFIG_HOME=" + config_.string());
        env.insert(env.begin(), "VISTREL_SCREEN=x11");  // the caller's choice comes later and wins
        env.push_back("XDG_RUNTIME_DIR=" + config_.string());
        program_ = std::make_unique<Program>(VISTREL_PROGRAM_PATH, env, errors);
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

    // The zoom view on an unscaled 96 ppi screen: inside the client area at
    // (12, 12) (the design's 7 + 7 and 8 + 8 at 120 ppi, times 96/120), as large as
    // the outer size less 37 across and 121 down.
    Rect ViewRect() {
        const Rect c = x_->ClientRect(window_);
        const Rect o = OuterRect();
        return {c.left + 12, c.top + 12, c.left + 12 + o.Width() - 37,
                c.top + 12 + o.Height() - 121};
    }

    // The colour the swatch shows, as 0xRRGGBB: at 96 ppi it lies in the bottom
    // panel (48 high) at (186, 34), 26 x 13.
    std::uint32_t SwatchRgb() {
        const Rect c = x_->ClientRect(window_);
        const Bitmap b =
            x_->Grab({c.left + 190, c.bottom - 48 + 37, c.left + 200, c.bottom - 48 + 43});
        return testing::Rgb(b, 5, 3);
    }

    // The image on the clipboard, as the program offers it in PNG; empty if none.
    Bitmap ClipboardImage();

    // Moves the pointer and lets a few passes run.
    void PointAt(int x, int y) {
        x_->MovePointer(x, y);
        Settle(250);
    }

  protected:
    std::unique_ptr<XSession> x_;
    std::unique_ptr<Program> program_;
    XWindow window_ = 0;
    std::filesystem::path config_;
    static inline int runs_ = 0;
};

}  // namespace vistrel::e2e
