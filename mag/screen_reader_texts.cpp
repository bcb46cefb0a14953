/*
 * Gives each control of the magnifier's main window the name and the description a screen reader
 * announces for it. Every control goes through one helper that sets both texts, and each zoom
 * button gets texts built from the factor of its entry in the zoom table.
 */
#include "mag/screen_reader_texts.h"

namespace vistrel {
namespace {

// Both texts are set together, so no control gets a name without a description.
void Describe(QWidget* w, const QString& name, const QString& description) {
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
}

}  // namespace

void DescribeForScreenReaders(QWidget* form, const MagnifierControls& ui) {
    Describe(form, QStringLiteral("Vistrel"), QStringLiteral("Screen magnifier"));
    Describe(ui.viewPanel, QStringLiteral("View"), QStringLiteral("Holds the zoomed view"));
    Describe(ui.zoomView, QStringLiteral("Zoomed view"),
             QStringLiteral("The screen around the mouse pointer, enlarged"));
    Describe(ui.controlPanel, QStringLiteral("Controls"),
             QStringLiteral("Zoom, options and read-outs"));
    Describe(ui.stayOnTopBox, QStringLiteral("Stay on top"),
             QStringLiteral("Keeps this window above all others (S)"));
    Describe(ui.interpolateBox, QStringLiteral("Interpolate"),
             QStringLiteral("Smooths the zoomed view with a Lanczos-3 rescale (I)"));
    Describe(ui.zoomGroup, QStringLiteral("Zoom"), QStringLiteral("The zoom factor"));
    // Walks the table by index, so ui.zoomButtons must hold at least as many buttons as kZoomTable
    // has entries; button i takes the factor of entry i.
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) {
        const std::string_view f = kZoomTable[i].factor;
        // A string_view need not end in a null, so it is converted with its explicit length; a
        // factor "4" gives the name "Zoom x4" and the description "Magnifies 4 times".
        const QString factor = QString::fromUtf8(f.data(), qsizetype(f.size()));
        Describe(ui.zoomButtons[i], QStringLiteral("Zoom x%1").arg(factor),
                 QStringLiteral("Magnifies %1 times").arg(factor));
    }
    Describe(ui.aboutButton, QStringLiteral("About"),
             QStringLiteral("About Vistrel and its help (F1)"));
    Describe(ui.showCursorBox, QStringLiteral("Show cursor"),
             QStringLiteral("Draws a pointer marker into the zoomed view"));
    Describe(ui.colourSwatch, QStringLiteral("Colour swatch"),
             QStringLiteral("The colour of the pixel under the pointer"));
    Describe(ui.colourReadout, QStringLiteral("Colour under the pointer"),
             QStringLiteral("Click to switch between RGB and hexadecimal"));
    Describe(ui.positionReadout, QStringLiteral("Pointer position"),
             QStringLiteral("The pointer's screen coordinates, x and y"));
}

}  // namespace vistrel
