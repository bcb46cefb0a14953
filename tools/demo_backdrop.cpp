// vistrel-backdrop: paints a demo picture on the X root window (fine text, thin
// lines, colour ramps) for showing the magnifier on a virtual display.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <vector>

namespace {

QImage Picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(32, 58, 96));
    sky.setColorAt(1, QColor(120, 160, 190));
    p.fillRect(image.rect(), sky);
    // Colour ramps: every hue, and a grey ramp, one pixel per step.
    for (int x = 0; x < 360; ++x) {
        p.setPen(QColor::fromHsv(x, 255, 255));
        p.drawLine(40 + x, 40, 40 + x, 100);
        p.setPen(QColor(x * 255 / 359, x * 255 / 359, x * 255 / 359));
        p.drawLine(40 + x, 110, 40 + x, 140);
    }
    // Fine lines and a checkerboard of single pixels.
    p.setPen(QColor(255, 255, 255));
    for (int i = 0; i < 40; ++i) p.drawLine(440, 40 + 4 * i, 640, 40 + 4 * i + i);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(660 + x, 40 + y, (x + y) % 2 ? 0xffffffu : 0xff000000u);
    // A round, softly shaded shape.
    QRadialGradient ball(200, 330, 110, 160, 290);
    ball.setColorAt(0, QColor(255, 230, 150));
    ball.setColorAt(1, QColor(200, 70, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(ball);
    p.drawEllipse(QPointF(200, 330), 110, 110);
    // Small text, as on a real desktop.
    p.setPen(QColor(250, 250, 250));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(11);
    p.setFont(small);
    const char* lines[] = {"Vistrel shows the screen around the pointer, enlarged.",
                           "Plain pixel blocks show every pixel exactly as it is;",
                           "Interpolate smooths them with an exact Lanczos-3 rescale.",
                           "The colour under the pointer is shown below the view."};
    for (int i = 0; i < 4; ++i) p.drawText(360, 260 + 16 * i, QString::fromLatin1(lines[i]));
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(44);
    big.setBold(true);
    p.setFont(big);
    p.drawText(360, 230, QStringLiteral("Vistrel"));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // drawing only; the root is set through Xlib
    QGuiApplication app(argc, argv);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "vistrel-backdrop: cannot open the X display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    const QImage picture = Picture(w, h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = picture.pixel(x, y) & 0xffffff;
    const Window root = RootWindow(d, screen);
    const int depth = DefaultDepth(d, screen);
    Pixmap pixmap = XCreatePixmap(d, root, w, h, depth);
    XImage* image = XCreateImage(d, DefaultVisual(d, screen), depth, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), w, h, 32, 0);
    GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, w, h);
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(d, gc);
    XSetWindowBackgroundPixmap(d, root, pixmap);
    XClearWindow(d, root);
    XSetCloseDownMode(d, RetainPermanent);  // the picture stays after we leave
    XCloseDisplay(d);
    return 0;
}
