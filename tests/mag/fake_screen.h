// A synthetic screen for widget tests: every pixel's colour names its position.
#pragma once

#include <cstring>

#include "platform/clipboard.h"
#include "platform/screen_services.h"

namespace vistrel::testing {

// Red x mod 256, green y mod 256, blue the high bits; black off the displays.
inline std::uint32_t FakeColour(Point p) {  // red in the low byte
    return (p.x & 0xff) | (p.y & 0xff) << 8 | (((p.x >> 8) & 0xf) | ((p.y >> 8) & 0xf) << 4) << 16;
}

class FakeScreen : public ScreenServices {
  public:
    Point cursor{512, 384};
    std::vector<Rect> displays{{0, 0, 1024, 768}};
    bool broken = false;
    int cursorReads = 0;
    int captures = 0;
    Rect lastCapture;

    const char* Name() const override { return "fake"; }
    std::string Problem() const override { return broken ? "No screen here." : ""; }
    Point CursorPos() override {
        ++cursorReads;
        return cursor;
    }
    std::vector<Rect> Displays() override { return displays; }
    bool OnScreen(Point p) const {
        for (const Rect& d : displays)
            if (d.Contains(p)) return true;
        return false;
    }
    std::uint32_t PixelColour(Point p) override { return OnScreen(p) ? FakeColour(p) : 0; }
    bool Capture(const Rect& area, Bitmap& image) override {
        ++captures;
        lastCapture = area;
        if (broken) return false;
        image.SetPixelFormat(PixelFormat::pf24bit);
        image.SetSize(area.Width(), area.Height());
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x) {
                const std::uint32_t c = PixelColour({area.left + x, area.top + y});
                std::uint8_t* o = image.ScanLine(y) + 3 * x;
                o[0] = (c >> 16) & 0xff, o[1] = (c >> 8) & 0xff, o[2] = c & 0xff;
            }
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

}  // namespace vistrel::testing
