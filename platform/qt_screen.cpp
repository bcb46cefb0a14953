// Portable screen services over Qt's screens, for window systems without our
// own backend. Slower than the X11 backend: every capture is a fresh grab.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstring>

#include "platform/screen_services.h"

namespace vistrel {
namespace {

// Right and bottom are left+width and top+height, one past the last pixel (QRect::right() is one
// less): a 1920-wide screen at x 0 gives 0..1920.
Rect ToRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Cursor position from QCursor, monitors from Qt's screen list, and pixels by grabbing each screen
// that a requested area touches.
class QtScreen final : public ScreenServices {
  public:
    const char* Name() const override { return "qt"; }
    // The reason the last Capture failed; cleared by any Capture that succeeds.
    std::string Problem() const override { return problem_; }

    Point CursorPos() override {
        const QPoint p = QCursor::pos();
        return {p.x(), p.y()};
    }

    // The primary monitor comes first when Qt reports one, then the others in Qt's order.
    std::vector<Rect> Displays() override {
        std::vector<Rect> result;
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary) result.push_back(ToRect(primary->geometry()));
        for (const QScreen* s : QGuiApplication::screens())
            if (s != primary) result.push_back(ToRect(s->geometry()));
        return result;
    }

    // A one-pixel Capture into the reused pixel_ bitmap; 0 when the capture fails.
    std::uint32_t PixelColour(Point p) override {
        if (!Capture({p.x, p.y, p.x + 1, p.y + 1}, pixel_)) return 0;
        return pixel_.ColourValue(0, 0);
    }

    bool Capture(const Rect& area, Bitmap& image) override {
        image.SetPixelFormat(PixelFormat::pf24bit);
        image.SetSize(area.Width(), area.Height());
        image.Clear();  // what lies beyond the screen stays black
        bool grabbed = false;
        for (QScreen* screen : QGuiApplication::screens()) {
            // Each screen fills only its own share of the area.
            const Rect part = area.Intersected(ToRect(screen->geometry()));
            if (part.Empty()) continue;
            const QRect g = screen->geometry();
            // grabWindow takes coordinates relative to the screen's top-left corner. Example: a
            // screen at x 1920 and a part starting at x 2000 give x 80. RGB32 gives four bytes per
            // pixel.
            const QImage shot = screen
                                    ->grabWindow(0, part.left - g.left(), part.top - g.top(),
                                                 part.Width(), part.Height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
            if (shot.isNull()) continue;
            grabbed = true;
            // Copies no more than both the grab and the part hold.
            const int w = std::min(shot.width(), part.Width());
            const int h = std::min(shot.height(), part.Height());
            for (int y = 0; y < h; ++y) {
                const uchar* in = shot.constScanLine(y);
                std::uint8_t* out =
                    image.ScanLine(part.top - area.top + y) + 3 * (part.left - area.left);
                // Three of each RGB32 pixel's four bytes go into the 24-bit row. Example: a part
                // at (2000,10) in an area at (1900,0) starts on row 10, at byte 300.
                for (int x = 0; x < w; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
            }
        }
        // Fails only when the area touched a screen and no grab came back; an area wholly
        // off-screen succeeds as all black.
        if (!grabbed && OnAnyScreen(area)) {
            problem_ = "This desktop does not let programs read the screen.";
            return false;
        }
        problem_.clear();
        return true;
    }

  private:
    static bool OnAnyScreen(const Rect& area) {
        for (QScreen* s : QGuiApplication::screens())
            if (!area.Intersected(ToRect(s->geometry())).Empty()) return true;
        return false;
    }

    // Scratch bitmap for PixelColour, kept between calls.
    Bitmap pixel_;
    std::string problem_;
};

}  // namespace

std::unique_ptr<ScreenServices> CreateQtScreenServices() {
    return std::make_unique<QtScreen>();
}

}  // namespace vistrel
