/*
 * Measures colour contrast from relative luminance and chooses a readable text colour against a
 * palette's window background. Linear and Luminance feed ContrastRatio, and ReadableTextColour
 * uses that ratio to judge each candidate colour in turn.
 */
#include "about/readable_colour.h"

#include <algorithm>
#include <cmath>

namespace vistrel {
namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21; two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextColour(const QPalette& palette, const QColor& designed,
                          QPalette::ColorRole role) {
    const QColor background = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const bool dark = Luminance(background) < Luminance(text);
    // On a light palette the designed colour is returned whatever its contrast.
    if (!dark || ContrastRatio(designed, background) >= kReadableContrast) return designed;
    const QColor matching = palette.color(role);
    if (ContrastRatio(matching, background) >= kReadableContrast) return matching;
    if (ContrastRatio(text, background) >= kReadableContrast) return text;
    // A palette whose own text is hard to read: white reads best on dark.
    return QColor(Qt::white);
}

}  // namespace vistrel
