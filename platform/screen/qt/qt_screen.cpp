// Portable screen services over Qt's screens, for window systems without our
// own backend. Slower than the X11 backend: every capture is a fresh grab.
// Like the other backends it works in the screen's device pixels; Qt tells the
// pointer in device-independent ones, so on a scaled monitor the pointer is
// known only to the nearest device-independent pixel.
#include "platform/screen/qt/qt_screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "platform/device_pixels.h"
#include "platform/screen/one_pixel.h"
#include "platform/screen/screen_rows.h"

namespace vistrel {
namespace {

Rect ToRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

class QtScreen final : public ScreenServices {
  public:
    const char* Name() const override { return "qt"; }
    std::string Problem() const override { return problem_; }

    Point CursorPos() override { return DeviceFromIndependent(QCursor::pos()); }

    std::vector<Rect> Displays() override {
        std::vector<Rect> result;
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary) result.push_back(ToRect(DeviceGeometry(*primary)));
        for (const QScreen* s : QGuiApplication::screens())
            if (s != primary) result.push_back(ToRect(DeviceGeometry(*s)));
        return result;
    }

    std::uint32_t PixelColour(Point p) override {
        return CapturedPixelColour(p, pixel_,
                                   [this](const Rect& r, Bitmap& b) { return Capture(r, b); });
    }

    bool Capture(const Rect& area, Bitmap& image) override {
        image.SetPixelFormat(PixelFormat::Bgr24);
        image.SetSize(area.Width(), area.Height());
        image.Clear();  // what lies beyond the screen stays black
        bool grabbed = false;
        for (QScreen* screen : QGuiApplication::screens()) {
            const Rect part = area.Intersected(ToRect(DeviceGeometry(*screen)));
            if (part.Empty()) continue;
            if (CopyFrom(*screen, part, area, image)) grabbed = true;
        }
        if (!grabbed && OnAnyScreen(area)) {
            problem_ = "This desktop does not let programs read the screen.";
            return false;
        }
        problem_.clear();
        return true;
    }

  private:
    // Grabs `part` (device pixels, on `screen`) into its place in `image`, which
    // shows `area`. Qt grabs in device-independent pixels from the monitor's
    // corner and scales their start and size to device pixels, rounded: grab the
    // device-independent rectangle that holds the part and take the part's pixels.
    static bool CopyFrom(QScreen& screen, const Rect& part, const Rect& area, Bitmap& image) {
        const QPoint o = screen.geometry().topLeft();
        const qreal dpr = screen.devicePixelRatio();
        const int left = int(std::floor((part.left - o.x()) / dpr));
        const int top = int(std::floor((part.top - o.y()) / dpr));
        const int right = int(std::ceil((part.right - o.x()) / dpr));
        const int bottom = int(std::ceil((part.bottom - o.y()) / dpr));
        const QImage shot = screen.grabWindow(0, left, top, right - left, bottom - top)
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        if (shot.isNull()) return false;
        // Where the grab starts, in device pixels.
        const int shotLeft = o.x() + qRound(left * dpr), shotTop = o.y() + qRound(top * dpr);
        const int fromX = part.left - shotLeft, fromY = part.top - shotTop;
        const int w = std::min(part.Width(), shot.width() - fromX);
        const int h = std::min(part.Height(), shot.height() - fromY);
        CopyScreenRows(shot.constScanLine(fromY) + 4 * fromX, shot.bytesPerLine(), w, h, image,
                       part.left - area.left, part.top - area.top);
        return true;
    }

    static bool OnAnyScreen(const Rect& area) {
        for (QScreen* s : QGuiApplication::screens())
            if (!area.Intersected(ToRect(DeviceGeometry(*s))).Empty()) return true;
        return false;
    }

    Bitmap pixel_;
    std::string problem_;
};

}  // namespace

std::unique_ptr<ScreenServices> CreateQtScreenServices() {
    return std::make_unique<QtScreen>();
}

const ScreenBackend kQtBackend = {
    "qt",
    [] { return true; },
    [](const ScreenOptions&, std::string*) { return CreateQtScreenServices(); },
};

}  // namespace vistrel
