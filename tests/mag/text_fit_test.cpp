// At the screen's resolution every caption fits its control and no two controls'
// marks and captions meet. Run at 96 ppi, and (by ctest) at 120, 144 and 192
// logical ppi and at a scale of 2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include "about/about.h"
#include "logic/design_scale.h"
#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

// What a check box or radio button draws, in its parent's coordinates: the mark
// and the caption, each also checked to lie inside the control.
struct Drawn {
    QString name;
    QRect mark, caption;
};

Drawn Measure(QAbstractButton* b, bool radio) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle* style = b->style();
    const QRect mark = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, b);
    const QRect contents = style->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
    QString text = b->text();
    text.remove(QLatin1Char('&'));
    const QFontMetrics fm(b->font());
    const QRect caption =
        style->itemTextRect(fm, contents, Qt::AlignLeft | Qt::AlignVCenter, true, text);
    return {b->objectName(), mark.translated(b->pos()), caption.translated(b->pos())};
}

TEST(TextFits, CaptionsInsideTheirControlsAndApart) {
    testing::FormRig rig;
    ASSERT_TRUE(rig.settings.Valid());
    auto form = rig.Make();
    form->show();
    QApplication::processEvents();
    const int ppi = qRound(form->screen()->logicalDotsPerInch());
    ASSERT_EQ(form->Ppi(), ppi) << "laid out for the screen's logical ppi";
    // The runs at other resolutions test them only when the platform takes them.
    if (const int asked = qEnvironmentVariableIntValue("QT_FONT_DPI")) {
        ASSERT_EQ(ppi, asked) << "QT_FONT_DPI";
    }
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        ASSERT_DOUBLE_EQ(form->devicePixelRatio(),
                         qEnvironmentVariable("QT_SCALE_FACTOR").toDouble())
            << "QT_SCALE_FACTOR";
    }
    const MagnifierControls& ui = form->Controls();
    EXPECT_EQ(ui.stayOnTopBox->geometry().height(), ScaleToPpi(17, ppi));
    EXPECT_EQ(QFontInfo(form->font()).pixelSize(), ScaleToPpi(design::kFontPixels, ppi));

    std::vector<Drawn> drawn;
    std::vector<QAbstractButton*> boxes = {ui.stayOnTopBox, ui.interpolateBox, ui.showCursorBox};
    for (QAbstractButton* b : boxes) drawn.push_back(Measure(b, false));
    for (QRadioButton* b : ui.zoomButtons) drawn.push_back(Measure(b, true));
    auto control = [&](const QString& name) { return ui.controlPanel->findChild<QWidget*>(name); };
    for (const Drawn& d : drawn) {
        const QRect own = control(d.name)->geometry();
        EXPECT_TRUE(own.contains(d.mark)) << d.name.toStdString() << " mark clipped at " << ppi;
        EXPECT_TRUE(own.contains(d.caption))
            << d.name.toStdString() << " caption clipped at " << ppi << " ppi: caption right "
            << d.caption.right() << " control right " << own.right() << ", caption bottom "
            << d.caption.bottom() << " control bottom " << own.bottom();
    }
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const QRect a = drawn[i].mark.united(drawn[i].caption);
            const QRect b = drawn[j].mark.united(drawn[j].caption);
            EXPECT_FALSE(a.intersects(b)) << drawn[i].name.toStdString() << " meets "
                                          << drawn[j].name.toStdString() << " at " << ppi;
        }
    // The zoom row's marks and captions lie inside its frame, below its title.
    QStyleOptionGroupBox frame;
    frame.initFrom(ui.zoomGroup);
    frame.text = ui.zoomGroup->title();
    frame.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect title =
        ui.zoomGroup->style()
            ->subControlRect(QStyle::CC_GroupBox, &frame, QStyle::SC_GroupBoxLabel, ui.zoomGroup)
            .translated(ui.zoomGroup->pos());
    for (std::size_t i = 3; i < drawn.size(); ++i) {
        EXPECT_TRUE(ui.zoomGroup->geometry().contains(drawn[i].mark.united(drawn[i].caption)))
            << drawn[i].name.toStdString() << " outside the zoom frame at " << ppi;
        EXPECT_FALSE(title.intersects(drawn[i].mark.united(drawn[i].caption)))
            << drawn[i].name.toStdString() << " covers the frame's title at " << ppi;
    }
    // The "?" button's caption, and the widest read-outs in their boxes.
    const QFontMetrics bold(ui.aboutButton->font());
    EXPECT_LE(bold.horizontalAdvance(QStringLiteral("?")), ui.aboutButton->width()) << ppi;
    EXPECT_LE(bold.height(), ui.aboutButton->height()) << ppi;
    const QFontMetrics plain(form->font());
    EXPECT_LE(plain.horizontalAdvance(QStringLiteral("88888, 88888")), ui.positionReadout->width())
        << ppi;
    EXPECT_LE(plain.height(), ui.positionReadout->height() + 1) << ppi;
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

// The About dialog is not rescaled: its numbers are device-independent pixels,
// so a scaled desktop draws it larger in device pixels by the scale.
TEST(TextFits, AboutDialogKeepsItsNumbersAtEveryResolution) {
    AboutDialog about(nullptr);
    about.show();
    QApplication::processEvents();
    EXPECT_EQ(about.size(), QSize(340, 283));
    EXPECT_EQ(about.okButton->geometry(), QRect(205, 242, 92, 31));
    EXPECT_EQ(QFontInfo(about.font()).pixelSize(), 13);
    const qreal dpr = about.devicePixelRatioF();
    EXPECT_EQ(about.grab().size(), QSize(qRound(340 * dpr), qRound(283 * dpr)));
}

}  // namespace
}  // namespace vistrel
