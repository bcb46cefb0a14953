// The About dialog's coloured texts: exact on the light palette, readable on a
// dark one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>

#include "about/about.h"
#include "about/readable_colour.h"
#include "tests/support/dark_palette.h"

namespace vistrel {
namespace {

// Sets the application's palette for the life of the object.
struct PaletteScope {
    // The current application palette is copied in the initialiser list, before setPalette
    // replaces it, so that the destructor can put it back once the test ends.
    explicit PaletteScope(const QPalette& p) : saved(QApplication::palette()) {
        QApplication::setPalette(p);
    }
    ~PaletteScope() { QApplication::setPalette(saved); }
    QPalette saved;
};

using vistrel::testing::DarkPalette;

// Every colour check in this file reads the WindowText role of the widget's own palette, so the
// dialog is expected to express its text colours through that role.
QColor TextOf(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

// sendEvent delivers the enter or leave event synchronously, so the link has reacted before this
// returns. The enter position is a point just inside the label.
void Hover(LinkLabel* link, bool on) {
    if (on) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(link, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
    }
}

// Black on white gives the top of the scale and equal colours give the bottom. The three coloured
// pairs are the dialog's light-palette title, heading and grey shades, checked to two places.
TEST(ContrastRatio, KnownPairs) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0, 0, 255), Qt::white), 8.59, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0, 128, 0), Qt::white), 5.14, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

// On the default palette the colours must be exact. Each link is unhovered again after its check,
// so the dialog is left at rest for the next link.
TEST(AboutColours, ExactOnTheLightPalette) {
    AboutDialog about(nullptr);
    EXPECT_EQ(TextOf(about.titleLabel), QColor(0, 0, 255));
    for (QLabel* heading : {about.ideasHeading, about.homePageHeading, about.mailHeading})
        EXPECT_EQ(TextOf(heading), QColor(0, 128, 0)) << heading->objectName().toStdString();
    for (LinkLabel* link : {about.homePageLink, about.ideasLink, about.mailLink}) {
        EXPECT_EQ(TextOf(link), QColor(0, 0, 255));
        Hover(link, true);
        EXPECT_EQ(TextOf(link), QColor(255, 0, 0));
        Hover(link, false);
    }
}

// Every QLabel, including each LinkLabel both at rest and hovered, must reach kReadableContrast
// against the dark window. The exact colours then show which palette role each kind of text takes.
TEST(AboutColours, EveryTextReadableOnADarkPalette) {
    PaletteScope dark(DarkPalette());
    AboutDialog about(nullptr);
    const QColor background = about.palette().color(QPalette::Window);
    // This confirms the dialog picked up the scoped palette. Otherwise the contrast checks below
    // would measure against the wrong background.
    ASSERT_EQ(background, QColor(0x20, 0x20, 0x24));
    for (QLabel* label : about.findChildren<QLabel*>()) {
        EXPECT_GE(ContrastRatio(TextOf(label), background), kReadableContrast)
            << label->objectName().toStdString();
        if (auto* link = qobject_cast<LinkLabel*>(label)) {
            Hover(link, true);
            EXPECT_GE(ContrastRatio(TextOf(link), background), kReadableContrast)
                << "hovered " << link->objectName().toStdString();
            EXPECT_EQ(TextOf(link), QColor(Qt::white)) << "the highlighted-text role";
            Hover(link, false);
            EXPECT_EQ(TextOf(link), QColor(0x6c, 0xb4, 0xff)) << "the link role";
        }
    }
    EXPECT_EQ(TextOf(about.titleLabel), QColor(0x6c, 0xb4, 0xff)) << "the title: the link role";
    EXPECT_EQ(TextOf(about.homePageHeading), QColor(0xc3, 0x9b, 0xff)) << "headings: visited links";
}

// A dark palette whose own roles are too dark still gives readable text.
TEST(AboutColours, ReadableEvenWhenThePaletteRolesAreNot) {
    // The link, visited-link and highlighted-text roles are replaced with colours too dark for
    // this background. Copying a role unchanged would therefore fail, and the dialog must lighten
    // the text itself.
    QPalette p = DarkPalette();
    p.setColor(QPalette::Link, QColor(0, 0, 0x80));
    p.setColor(QPalette::LinkVisited, QColor(0x40, 0, 0x40));
    p.setColor(QPalette::HighlightedText, QColor(0x30, 0x30, 0x30));
    PaletteScope dark(p);
    AboutDialog about(nullptr);
    const QColor background = about.palette().color(QPalette::Window);
    for (QLabel* label : about.findChildren<QLabel*>())
        EXPECT_GE(ContrastRatio(TextOf(label), background), kReadableContrast)
            << label->objectName().toStdString();
}

}  // namespace
}  // namespace vistrel
