// A fixture that runs the real program on the current X server, with its own
// settings folder, and finds its zoom view on the screen.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/program_session.h"

namespace vistrel::e2e {

class ProgramTest : public ::testing::Test, public ProgramSession {
  protected:
    void SetUp() override { Begin("e2e"); }
    void TearDown() override { End(); }
};

inline Bitmap ProgramSession::ClipboardImage() {
    const std::string png = CommandOutput("xclip -selection clipboard -t image/png -o 2>/dev/null");
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                          static_cast<int>(png.size()), "PNG")
                             .convertToFormat(QImage::Format_RGB32);
    Bitmap out(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            std::uint8_t* p = out.ScanLine(y) + 3 * x;
            p[0] = qBlue(c), p[1] = qGreen(c), p[2] = qRed(c);
        }
    return out;
}

}  // namespace vistrel::e2e
