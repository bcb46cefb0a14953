// A Wayland client for the tests: one full-screen window showing the test
// pattern, so that the compositor's monitor shows a known picture. It prints
// "shown WxH" once the window has been drawn at its full-screen size.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

#include "tests/support/pattern.h"

namespace {

class PatternWindow : public QRasterWindow {
  protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.size() != size()) {
            image_ = QImage(size(), QImage::Format_RGB32);
            for (int y = 0; y < image_.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
                for (int x = 0; x < image_.width(); ++x)
                    row[x] = 0xff000000u | vistrel::testing::PatternRgb(x, y);
            }
        }
        QPainter(this).drawImage(0, 0, image_);
        std::printf("shown %dx%d\n", width(), height());
        std::fflush(stdout);
    }

  private:
    QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication app(argc, argv);
    PatternWindow window;
    window.setFlag(Qt::FramelessWindowHint);
    window.showFullScreen();
    return QGuiApplication::exec();
}
