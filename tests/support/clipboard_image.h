// The image on the X clipboard, as the program offers it in PNG (read with
// xclip); empty if there is none.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

#include "core/bitmap.h"
#include "tests/support/command_output.h"

namespace vistrel::e2e {

inline Bitmap ClipboardPng() {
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
