// The zoom row's frame as the window was designed: its caption on the frame's
// top line, the frame around the nine radio buttons, and no line of it through
// a button's mark or caption. Run at 96 ppi, and (by ctest) at 120, 144 and 192
// logical ppi and at scales of 1.5 and 2, on the frame as the window paints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <string>

#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

// A radio button's mark and caption, in the frame's coordinates.
QRect MarkAndCaption(QRadioButton* b, QPoint frameAt) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle* style = b->style();
    const QRect mark = style->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, b);
    const QRect contents = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    const QRect caption = style->itemTextRect(QFontMetrics(b->font()), contents,
                                              Qt::AlignLeft | Qt::AlignVCenter, true, b->text());
    return mark.united(caption).translated(b->pos() - frameAt);
}

TEST(ZoomFrame, CaptionOnTheTopLineAndNoLineThroughAButton) {
    testing::FormRig rig;
    ASSERT_TRUE(rig.settings.Valid());
    auto form = rig.Make();
    form->show();
    QApplication::processEvents();
    const MagnifierControls& ui = form->Controls();
    QGroupBox* group = ui.zoomGroup;
    // What the frame paints by itself (the buttons are its siblings): its lines
    // and caption, on a transparent ground, in device pixels.
    const qreal dpr = group->devicePixelRatioF();
    QImage painted(group->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(dpr);
    painted.fill(Qt::transparent);
    group->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    auto device = [dpr](const QRect& r) {  // the device pixels a rectangle covers
        return QRect(QPoint(qFloor(r.left() * dpr), qFloor(r.top() * dpr)),
                     QPoint(qCeil((r.right() + 1) * dpr) - 1, qCeil((r.bottom() + 1) * dpr) - 1));
    };
    auto paintedAt = [&](int x, int y) { return qAlpha(painted.pixel(x, y)) != 0; };
    const std::string at =
        "at " + std::to_string(form->Ppi()) + " ppi, scale " + std::to_string(dpr);

    // No pixel of the frame inside a button's mark or caption.
    QRect buttons;
    for (QRadioButton* b : ui.zoomButtons) {
        const QRect drawn = MarkAndCaption(b, group->pos());
        buttons = buttons.united(drawn);
        const QRect d = device(drawn).intersected(painted.rect());
        int inside = 0;
        for (int y = d.top(); y <= d.bottom(); ++y)
            for (int x = d.left(); x <= d.right(); ++x) inside += paintedAt(x, y);
        EXPECT_EQ(inside, 0) << b->objectName().toStdString() << ": " << inside
                             << " frame pixels in its mark or caption " << at;
    }

    // The frame's lines: the rows and columns painted along most of their length.
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < painted.height(); ++y) {
        int n = 0;
        for (int x = 0; x < painted.width(); ++x) n += paintedAt(x, y);
        if (n > painted.width() / 2) (top < 0 ? top : bottom) = y;
    }
    for (int x = 0; x < painted.width(); ++x) {
        int n = 0;
        for (int y = 0; y < painted.height(); ++y) n += paintedAt(x, y);
        if (n > painted.height() / 3) (left < 0 ? left : right) = x;
    }
    ASSERT_GE(top, 0) << "no top line " << at;
    ASSERT_GE(bottom, 0) << "no bottom line " << at;
    ASSERT_GE(left, 0) << "no left line " << at;
    ASSERT_GE(right, 0) << "no right line " << at;
    // Around the buttons.
    const QRect b = device(buttons);
    EXPECT_LT(top, b.top()) << at;
    EXPECT_GT(bottom, b.bottom()) << at;
    EXPECT_LT(left, b.left()) << at;
    EXPECT_GT(right, b.right()) << at;
    // The caption sits on the top line: the line at its mid-height.
    QStyleOptionGroupBox opt;
    opt.initFrom(group);
    opt.text = group->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect caption = device(
        group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group));
    EXPECT_LE(std::abs(2 * top - (caption.top() + caption.bottom())), 2 + qCeil(dpr))
        << "top line at " << top << ", caption from " << caption.top() << " to " << caption.bottom()
        << " " << at;
    EXPECT_LT(caption.bottom(), b.top()) << "the caption meets the buttons " << at;
}

}  // namespace
}  // namespace vistrel
