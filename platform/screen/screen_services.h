// What the magnifier needs of the screen: the pointer, the displays, single
// pixels, and rectangles copied one to one. One backend per window system, each
// in a folder of its own below this one, chosen once at start-up
// (platform/screen/choice).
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

}  // namespace vistrel
