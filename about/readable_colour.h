// The design's text colours, kept readable on any palette. On a light palette
// (its window darker text than background) they stand exactly as designed; on a
// dark one a colour whose contrast against the window falls below 4.5 : 1 (WCAG
// AA) gives way to the palette's matching role, and failing that to the
// palette's own window text.
#pragma once

#include <QColor>
#include <QPalette>

namespace vistrel {

// The contrast ratio of two colours, 1 to 21, by WCAG's relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);
inline constexpr double kReadableContrast = 4.5;

// The colour to draw `designed` text with on `palette`'s window background;
// `role` is the palette's colour for the same purpose (Link, LinkVisited, ...).
QColor ReadableTextColour(const QPalette& palette, const QColor& designed,
                          QPalette::ColorRole role);

}  // namespace vistrel
