// A read-out draws its text from glyphs shaped once, and must show exactly the
// pixels a label would: the same texts in a read-out and in a plain label of the
// same font, box and alignment come out byte for byte the same.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "design/design_font.h"
#include "mag/magnifier_controls.h"
#include "mag/magnifier_window.h"
#include "mag/readout_glyphs.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

// `text` drawn in `box` by QPainter::drawText, or by `glyphs` (which must
// take it).
QImage Drawn(const QFont& font, QSize box, int flags, const QString& text, ReadoutGlyphs* glyphs) {
    QImage image(box + QSize(4, 4), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    const QRect r(QPoint(2, 2), box);
    if (!glyphs)
        painter.drawText(r, flags, text);
    else
        EXPECT_TRUE(glyphs->Draw(painter, r, flags, text)) << text.toStdString();
    return image;
}

QImage Grabbed(QLabel& label, const QString& text) {
    label.setText(text);
    return label.grab().toImage();
}

TEST(ReadoutText, ShowsThePixelsOfALabel) {
    const QStringList texts = {
        QStringLiteral("0, 0"),          QStringLiteral("1920, 1080"),
        QStringLiteral("-1280, -7"),     QStringLiteral("1111, 7777"),
        QStringLiteral("3799, 2159"),    QStringLiteral("RGB: 255,128,0"),
        QStringLiteral("RGB: 1,11,111"), QStringLiteral("#FFA0C1"),
        QStringLiteral("#0B7D4E"),       QStringLiteral("RGB: 0,0,0"),
    };
    struct Case {
        int fontPixels;
        QSize box;
        Qt::Alignment alignment;
    };
    // The designed boxes (13 px text in a box of 16, 14 inside: clipped to it),
    // boxes of room, a box narrower than its texts; each alignment the
    // read-outs use.
    const Case cases[] = {
        {13, {110, 16}, Qt::AlignLeft | Qt::AlignVCenter},
        {13, {87, 16}, Qt::AlignRight | Qt::AlignVCenter},
        {11, {110, 20}, Qt::AlignLeft | Qt::AlignVCenter},
        {16, {130, 24}, Qt::AlignRight | Qt::AlignVCenter},
        {20, {60, 24}, Qt::AlignLeft | Qt::AlignVCenter},
        {20, {60, 24}, Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.setFont(DesignFont(c.fontPixels));
        ReadoutLabel readout(QString(), &parent);
        QLabel label(&parent);
        for (QLabel* l : {static_cast<QLabel*>(&readout), &label}) {
            l->setContentsMargins(0, 1, 0, 1);
            l->setAlignment(c.alignment);
            l->setFixedSize(c.box);
        }
        ReadoutGlyphs glyphs;
        const int flags = int(c.alignment) | Qt::TextForceLeftToRight;
        for (const QString& text : texts) {
            const QImage expected = Grabbed(label, text);
            EXPECT_EQ(Grabbed(readout, text), expected)
                << text.toStdString() << " at " << c.fontPixels << " px";
            EXPECT_EQ(Drawn(readout.font(), c.box, flags, text, &glyphs),
                      Drawn(readout.font(), c.box, flags, text, nullptr))
                << text.toStdString() << " at " << c.fontPixels << " px";
        }
    }
}

// The read-out's inside is painted by a widget of its own, opaque so that a new
// text repaints nothing beneath it: the panel shows the same pixels as when the
// label draws its text over the panel itself.
TEST(ReadoutText, APanelWithItsReadoutsLooksAsWithPlainLabels) {
    testing::FormRig rig;
    ASSERT_TRUE(rig.settings.Valid());
    auto form = rig.Make();
    const MagnifierControls& ui = form->Controls();
    form->show();
    for (const Point p : {Point{300, 200}, Point{1111, 777}, Point{5, 1079}}) {
        rig.screen.cursor = p;
        form->CaptureAround(p.x, p.y);
        ASSERT_FALSE(ui.positionReadout->text().isEmpty());
        const QImage withInsides = ui.controlPanel->grab().toImage();
        const QList<QWidget*> insides = {ui.colourReadout->findChild<QWidget*>(),
                                         ui.positionReadout->findChild<QWidget*>()};
        for (QWidget* inside : insides) {
            ASSERT_NE(inside, nullptr);
            inside->hide();
        }
        EXPECT_EQ(ui.controlPanel->grab().toImage(), withInsides)
            << ui.positionReadout->text().toStdString();
        for (QWidget* inside : insides) inside->show();
    }
}

TEST(ReadoutText, LeavesToTheLabelWhatItCannotDraw) {
    QImage image(200, 30, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(DesignFont(11));
    ReadoutGlyphs glyphs;
    const QRect box(0, 0, 200, 30);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    EXPECT_TRUE(glyphs.Draw(painter, box, flags, QStringLiteral("12, 34")));
    // Another script, a trailing space, a centred line.
    EXPECT_FALSE(glyphs.Draw(painter, box, flags, QStringLiteral("12, \u05d0")));
    EXPECT_FALSE(glyphs.Draw(painter, box, flags, QStringLiteral("12 ")));
    EXPECT_FALSE(glyphs.Draw(painter, box, Qt::AlignCenter, QStringLiteral("12")));
    // A painter that scales.
    painter.scale(1.5, 1.5);
    EXPECT_FALSE(glyphs.Draw(painter, box, flags, QStringLiteral("12, 34")));
}

}  // namespace
}  // namespace vistrel
