// The real program on the current X server, with a settings folder of its own
// and the test pattern on the root window: what the end-to-end tests and the
// soak share.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/images.h"
#include "tests/support/settings_path.h"
#include "tests/support/wait.h"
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

    // Starts the program and waits for its window, and under a window manager
    // for its frame; false if either never came. With `errors`, its standard
    // error goes to that file.
    bool Start(std::vector<std::string> env = {}, const std::string& errors = "") {
        env.push_back("XDG_CONFIG_HOME=" + config_.string());
        env.insert(env.begin(), "VISTREL_SCREEN=x11");  // the caller's choice comes later and wins
        env.push_back("XDG_RUNTIME_DIR=" + config_.string());
        program_ = std::make_unique<Program>(VISTREL_PROGRAM_PATH, env, errors);
        window_ = x_->FindWindow("Vistrel");
        if (!window_) {
            std::puts(testing::NeverCame("the program's window titled \"Vistrel\"").c_str());
            return false;
        }
        if (x_->WindowManagerRuns() &&
            !testing::WaitFor([this] { return x_->FrameExtents(window_)[2] > 0; })) {
            std::puts(testing::NeverCame("the window manager's frame around the window").c_str());
            return false;
        }
        return true;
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

    // Moves the pointer; what the view then shows is waited for with Shows.
    void PointAt(int x, int y) { x_->MovePointer(x, y); }

    // Waits until the screen's `area` shows `expected` exactly; false if it never
    // did, with how the last look differed in `why`.
    bool ScreenShows(const Rect& area, const Bitmap& expected, std::string* why) {
        return Waited([&] { return x_->Grab(area); }, expected, "the picture", why);
    }
    // Waits until the clipboard holds `expected` exactly (read as the program
    // offers it); false if it never did, with how the last look differed in `why`.
    bool ClipboardHolds(const Bitmap& expected, std::string* why) {
        return Waited([&] { return ClipboardImage(); }, expected, "the image on the clipboard",
                      why);
    }

  protected:
    template <typename Look>
    static bool Waited(Look look, const Bitmap& expected, const char* what, std::string* why) {
        std::string first;
        int bad = -1;
        if (testing::WaitFor([&] { return (bad = Mismatches(look(), expected, &first)) == 0; }))
            return true;
        *why = testing::NeverCame(
            std::string(what) + " expected; the last look: " +
            (bad < 0 ? first : std::to_string(bad) + " pixels differ, first " + first));
        return false;
    }

    std::unique_ptr<XSession> x_;
    std::unique_ptr<Program> program_;
    XWindow window_ = 0;
    std::filesystem::path config_;
    static inline int runs_ = 0;
};

}  // namespace vistrel::e2e
