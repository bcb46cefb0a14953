// The windows' designed font, "MS Sans Serif", at a pixel height. Where it is not
// installed, a face of the same widths (Arial's metrics) keeps captions inside
// their designed boxes; failing that, the system's sans-serif face.
#pragma once

#include <QFont>

namespace vistrel {

inline QFont DesignFont(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace vistrel
