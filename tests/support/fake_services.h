// Fakes of the services the main window uses: a synthetic screen whose every
// pixel's colour names its position, a clipboard and the window stacking.
#pragma once

#include <cstring>
#include <functional>
#include <new>

#include "platform/clipboard.h"
#include "platform/screen/screen_services.h"
#include "platform/window_stacking.h"
#include "tests/support/pattern.h"

namespace vistrel::testing {

class FakeScreen : public ScreenServices {
  public:
    Point cursor{512, 384};
    std::vector<Rect> displays{{0, 0, 1024, 768}};
    bool broken = false;
    bool outOfMemory = false;  // a capture fails to allocate its picture
    bool still = false;        // nothing is drawn: the last capture's area is unchanged
    int cursorReads = 0;
    int captures = 0;
    Rect lastCapture;

    const char* Name() const override { return "fake"; }
    std::string remark;  // what the screen cannot tell while it is read
    std::string Problem() const override { return broken ? "No screen here." : remark; }
    Point CursorPos() override {
        ++cursorReads;
        return cursor;
    }
    std::vector<Rect> Displays() override { return displays; }
    bool Unchanged(const Rect& area) override { return still && area == lastCapture; }
    bool OnScreen(Point p) const {
        for (const Rect& d : displays)
            if (d.Contains(p)) return true;
        return false;
    }
    // The test pattern on the displays, black off them.
    std::uint32_t PixelColour(Point p) override {
        return OnScreen(p) ? ColourValueOfRgb(PatternRgb(p.x, p.y)) : 0;
    }
    // Change reports, as a screen that knows of its changes gives them.
    bool reportsChanges = false;     // SetChangeReceiver takes a receiver
    bool waiting = false;            // for a change, to report it
    bool changeCame = false;         // since the last ForgetChanges
    std::function<void()> receiver;  // the window's
    bool SetChangeReceiver(std::function<void()> changed) override {
        if (!reportsChanges) return false;
        receiver = std::move(changed);
        if (!receiver) waiting = false;
        return true;
    }
    void ForgetChanges() override { changeCame = waiting = false; }
    bool WaitForChange() override {
        if (!receiver || changeCame) return false;
        return waiting = true;
    }
    // Something changed on this screen: reported at once to a waiting receiver.
    void Change() {
        changeCame = true;
        if (!waiting) return;
        waiting = false;
        receiver();
    }

    bool Capture(const Rect& area, Bitmap& image) override {
        ++captures;
        lastCapture = area;
        if (broken) return false;
        if (outOfMemory) throw std::bad_alloc();
        image.SetPixelFormat(PixelFormat::Bgr24);
        image.SetSize(area.Width(), area.Height());
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x)
                SetRgb(image, x, y, RgbOfColourValue(PixelColour({area.left + x, area.top + y})));
        return true;
    }
};

// Keeps the last image put on it; `busy` plays another program holding it open.
class FakeClipboard : public ClipboardService {
  public:
    bool busy = false;
    bool holds = false;
    Bitmap image;
    int puts = 0;
    void PutImage(const Bitmap& b) override {
        if (busy) throw ClipboardError();
        ++puts;
        image = b;
        holds = b.Width() > 0 && b.Height() > 0;
    }
};

// Counts the requests to enter or leave the top-most band, and passes them on.
class FakeStacking : public WindowStacking {
  public:
    int requests = 0;
    void SetTopMost(QWidget& window, bool on) override {
        ++requests;
        real_->SetTopMost(window, on);
    }

  private:
    std::unique_ptr<WindowStacking> real_ = CreateWindowStacking();
};

}  // namespace vistrel::testing
