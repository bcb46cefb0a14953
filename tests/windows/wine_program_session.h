// The Windows program (tavorix.exe) under wine on the current X server: its
// settings in the registry of a prefix shared by the test binary, the test
// pattern on the root window, and what it shows found on the screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/bitmap.h"
#include "core/geometry.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"
#include "tests/windows/wine_prefix.h"

namespace vistrel::e2e {

inline constexpr const char* kUserKey = "HKCU\\Software\\Orbanite\\Tavorix";
inline constexpr const char* kMachineKey = "HKLM\\Software\\Orbanite\\Tavorix";

// Wine starts a program in seconds on an idle machine; under load much longer.
// (The waits themselves are tests/support/wait.h's.)
inline constexpr std::chrono::seconds kWineStart{90};
inline constexpr std::chrono::milliseconds kWineReaction = testing::kPatience;

// What the X clipboard's owner gives for `target`; empty if it gives nothing
// within a few seconds.
std::string ClipboardOutput(const std::string& target);

// Whether the window manager has made `w` the active window.
bool IsActive(XWindow w);

class WineProgramSession {
  public:
    // The prefix every test of the binary shares (made at the first call).
    static WinePrefix& Prefix();

    // Connects, paints the pattern, and empties both settings keys.
    void Begin();
    // Ends the program (its window and any box it shows) and waits for it.
    void End();

    // The values the program starts with, as strings in the user's key.
    void StoreSettings(const std::map<std::string, std::string>& values,
                       const char* key = kUserKey);

    // Starts tavorix.exe and waits for its window; false if none appeared.
    bool Start();
    // Stores `values`, with the window's place where they give none, and starts.
    bool StartPlaced(std::map<std::string, std::string> values, int left, int top) {
        values.emplace("Left", std::to_string(left));
        values.emplace("Top", std::to_string(top));
        StoreSettings(values);
        return Start();
    }
    // Starts it when something else than the window is to come first (a box).
    void Launch();
    // Waits for the program's window, once started, passing over an error box
    // of the same title; false if none appeared.
    bool AwaitWindow(XWindow box = 0);

    // The window's client area and the zoom view on the screen (96 ppi layout
    // scaled by `ppiScale`).
    Rect ClientRect();
    // The window's rectangle as Windows reports it (GetWindowRect, through
    // window_probe.exe): its outer bounds. Empty if Windows shows no such window.
    Rect OuterRect();
    Rect ViewRect(double ppiScale = 1.0);
    Rect Screen() const { return {0, 0, x_->ScreenWidth(), x_->ScreenHeight()}; }

    // Moves the pointer there and waits until the view shows `expected`; the
    // count of differing pixels at the last look (-1 for another size), with
    // the first difference in `first`.
    int PointAndCompare(Point p, const Bitmap& expected, std::string* first, double ppiScale = 1.0);
    // Waits until the view shows `expected`; as above.
    int AwaitView(const Bitmap& expected, std::string* first, double ppiScale = 1.0);
    // Waits until the part `part` of the view (in view pixels) shows that part of
    // `expected`; as above.
    int AwaitPart(const Bitmap& expected, const Rect& part, std::string* first);

    // Gives the window the keyboard and presses a key there.
    void Key(const char* keysym, const std::vector<const char*>& modifiers = {});
    // Empties the X clipboard, so that what comes next is known to be new.
    void ClearClipboard();
    // Waits for an image on the X clipboard (as image/bmp) and decodes it; empty
    // if none came. `problem` says why.
    Bitmap AwaitClipboardImage(std::string* problem,
                               std::chrono::milliseconds limit = kWineReaction);
    // Empties the clipboard, presses Ctrl+`letter` in the window and waits for the
    // copy; empty if none came, and `problem` says why.
    Bitmap CopyByKey(const char* letter, std::string* problem);

    // The program's exit status once it ends, -1 if it runs on past `timeout`.
    int AwaitExit(std::chrono::milliseconds timeout = kWineReaction);

  protected:
    std::unique_ptr<XSession> x_;
    std::unique_ptr<Program> program_;
    XWindow window_ = 0;
};

// The fixture: a session per test, the prefix per binary.
class WineProgramTest : public ::testing::Test, public WineProgramSession {
  protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
};

}  // namespace vistrel::e2e
