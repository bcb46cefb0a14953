// Helpers for tests against a real X server: a test pattern on the root window,
// pointer moves through XTest, screen grabs, and the program under test.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "geometry.h"

namespace vistrel::e2e {

// The colour the test pattern gives the pixel (x, y): red x mod 256, green y mod
// 256, blue the high bits of both, so every pixel names its own position.
std::uint32_t PatternRgb(int x, int y);

class XSession {
public:
    XSession();
    ~XSession();
    Display* display() const { return display_; }
    int ScreenWidth() const;
    int ScreenHeight() const;

    // Paints the pattern as the root window's background; it outlives this client.
    void PaintPattern();
    void MovePointer(int x, int y);
    void PressKey(const char* keysym, const std::vector<const char*>& modifiers = {});
    // The area as BGR pixels, as the screen shows it now.
    Bitmap Grab(const Rect& area);

    // The mapped top-level window titled `title`, waiting up to `timeout`.
    Window FindWindow(const std::string& title, std::chrono::milliseconds timeout);
    // The window's client area in root coordinates.
    Rect ClientRect(Window w);
    void MoveWindow(Window w, int x, int y);
    void Sync();

private:
    Display* display_;
};

// A child process running the program with the given environment additions.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& env);
    ~Program();
    bool Running();
    // Waits for the process to end; returns its exit status, or -1 on timeout.
    int Wait(std::chrono::milliseconds timeout);
    void Terminate();
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int status_ = -1;
};

// Milliseconds to let a few capture passes run.
void Settle(int ms = 250);

}  // namespace vistrel::e2e
