// What the magnifier needs of the screen: the pointer, the displays, single
// pixels, and rectangles copied one to one. One backend per window system,
// chosen once at start-up (CreateScreenServices).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/geometry.h"

namespace vistrel {

class ScreenServices {
  public:
    virtual ~ScreenServices() = default;

    // The pointer's position in screen pixels.
    virtual Point CursorPos() = 0;
    // Every display's rectangle in screen pixels, the primary display first.
    virtual std::vector<Rect> Displays() = 0;
    // Colour of one screen pixel: red in the low byte, then green, then blue.
    // Black outside the screen.
    virtual std::uint32_t PixelColour(Point p) = 0;
    // Copies `area` one to one into `image`, which becomes area-sized and 24-bit.
    // Pixels beyond the screen come back black. Returns false when the screen
    // cannot be read at all; `Problem()` then says why.
    virtual bool Capture(const Rect& area, Bitmap& image) = 0;
    virtual std::string Problem() const { return {}; }
    // True when no pixel of `area` can have changed since the last Capture, which
    // read exactly `area`: the display has said so. A backend that cannot know
    // says false, and every pass reads the screen again.
    virtual bool Unchanged(const Rect& area) {
        (void)area;
        return false;
    }
    // Backend name, for messages and tests ("x11", "qt", ...).
    virtual const char* Name() const = 0;

    // Change reports, from a backend that learns by itself when a pass could
    // show something new: the pointer moved, the area last read was drawn on,
    // the cursor or the displays changed. Such a backend keeps `changed` and
    // returns true; a backend that cannot know returns false, and the window
    // then runs a pass every period. An empty function ends the reports.
    virtual bool SetChangeReceiver(std::function<void()> changed) {
        (void)changed;
        return false;
    }
    // Called by a pass right after it read the pointer: what came before is
    // what this pass shows, and is forgotten. Ends a wait for a change.
    virtual void ForgetChanges() {}
    // Nothing is due: false when a change came since ForgetChanges (a pass
    // should run now). Otherwise the backend waits for the next change, calls
    // the receiver once, on the GUI thread, when it comes, and returns true.
    virtual bool WaitForChange() { return false; }
};

// What must be done when the program ends before its window could do it: the
// display went away (our X11 handler, or Qt's own connection ending the
// program with exit()). Saving the settings needs no display. Runs at most
// once; an empty function clears it.
void SetBeforeEarlyExit(std::function<void()> work);
void RunBeforeEarlyExit();

// The backend for this session: VISTREL_SCREEN=portal|x11|qt forces one (any
// other value is said on standard error and ignored); otherwise the
// screen-cast portal in a Wayland session whose compositor answers (where
// built with it), X11 where Qt runs on xcb, the Win32 one on Windows, and the
// portable Qt backend elsewhere.
std::unique_ptr<ScreenServices> CreateScreenServices();

// Called before the application object exists. In a Wayland session with
// XWayland the window runs as an X11 client, so that stay-on-top and the stored
// window position keep working; QT_QPA_PLATFORM, where set, decides instead.
void ChooseWindowSystem();

// Backends, for the selection above and for tests. The X11 one exists only in
// builds with X11 (VISTREL_X11), the Win32 one only in Windows builds.
std::unique_ptr<ScreenServices> CreateX11ScreenServices(std::string* whyNot);
std::unique_ptr<ScreenServices> CreateWindowsScreenServices();
std::unique_ptr<ScreenServices> CreateQtScreenServices();

}  // namespace vistrel
