// Helpers for tests against a real X server: a test pattern on the root window,
// pointer moves through XTest, screen grabs, and the program under test.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/geometry.h"
#include "tests/support/command_output.h"
#include "tests/support/wait.h"

// Xlib stays inside x_session.cpp: its macros clash with Qt's headers.
struct _XDisplay;

namespace vistrel::e2e {

// The program under test (VISTREL_PROGRAM_PATH calls this). Only x_session.cpp
// holds the build folder's path, so the other test objects are the same in any
// clone and a fresh clone finds them in the compiler cache.
const char* ProgramPath();

using XWindow = unsigned long;  // an X window id

class XSession {
  public:
    XSession();
    ~XSession();
    int ScreenWidth() const;
    int ScreenHeight() const;

    // Paints the pattern as the root window's background; it outlives this client.
    void PaintPattern();
    void MovePointer(int x, int y);
    // Moves the pointer as a program does with XWarpPointer: no motion of any
    // device, so no raw motion events.
    void WarpPointer(int x, int y);
    // Shows the cursor of an X cursor font's shape (XC_crosshair, ...) over the
    // root window; 0: the default again.
    void SetRootCursor(unsigned shape);
    // A left click where the pointer is.
    void Click();
    void PressKey(const char* keysym, const std::vector<const char*>& modifiers = {});
    // The area as BGR pixels, as the screen shows it now.
    Bitmap Grab(const Rect& area);

    // The mapped top-level window titled `title`, waiting up to `limit` for it;
    // 0 if it never came.
    XWindow FindWindow(const std::string& title,
                       std::chrono::milliseconds limit = testing::kPatience);
    // Whether a window titled `title` exists now, mapped or not (a window asked to
    // be shown, which the window manager has not mapped yet).
    bool WindowExists(const std::string& title);
    // Every mapped top-level window titled `title` now, without waiting.
    std::vector<XWindow> FindWindows(const std::string& title);
    // The window's client area in root coordinates.
    Rect ClientRect(XWindow w);
    void MoveWindow(XWindow w, int x, int y);
    void ResizeWindow(XWindow w, int width, int height);
    // Gives the window the keyboard focus (no window manager needed).
    void Focus(XWindow w);
    // Asks the window manager to close the window, as its close box does.
    void Close(XWindow w);
    // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW).
    void Activate(XWindow w);
    // Whether the window has the keyboard focus now.
    bool HasFocus(XWindow w);
    // The window the window manager calls active (_NET_ACTIVE_WINDOW), or 0.
    XWindow ActiveWindow();
    // Whether a window manager runs (_NET_SUPPORTING_WM_CHECK on the root).
    bool WindowManagerRuns();
    // _NET_FRAME_EXTENTS: left, right, top, bottom; zeros without a frame.
    std::vector<long> FrameExtents(XWindow w);
    // The atoms in the window's _NET_WM_STATE.
    std::vector<std::string> WmState(XWindow w);
    // A property of 32-bit values (any type), as the server holds it.
    std::vector<unsigned long> CardinalProperty(XWindow w, const char* name);
    // The atoms in the window's _NET_WM_ALLOWED_ACTIONS.
    std::vector<std::string> AllowedActions(XWindow w);
    // _NET_CLIENT_LIST_STACKING, bottom to top.
    std::vector<XWindow> Stacking();
    // A plain mapped top-level window of our own, titled `title`.
    XWindow CreateWindow(const std::string& title, const Rect& where);
    void Sync();

  private:
    std::vector<std::string> AtomNames(XWindow w, const char* property);
    void AskWindowManager(XWindow w, const char* message, long first, long second);
    _XDisplay* display_;
    std::vector<XWindow> created_;  // by CreateWindow
};

// A child process running the program with the given environment additions.
class Program {
  public:
    // With `errors`, the program's standard error goes to that file; `args`
    // follow the path on its command line (wine's loader takes the .exe so).
    Program(const std::string& path, const std::vector<std::string>& env,
            const std::string& errors = "", const std::vector<std::string>& args = {});
    ~Program();
    bool Running();
    // Waits up to `limit` for the process to end; returns its exit status, or -1
    // if it never ended.
    int Wait(std::chrono::milliseconds limit = testing::kPatience);
    void Terminate();
    int pid() const { return pid_; }

  private:
    int pid_ = -1;
    int status_ = -1;
};

}  // namespace vistrel::e2e
