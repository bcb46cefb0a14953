// What a pass repaints: the view and the read-outs whose texts changed, never
// the other controls, and no read-out is laid out again for its text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include <map>

#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

// Counts the paint and layout-request events of every widget in the window.
class EventCounter : public QObject {
  public:
    explicit EventCounter(QWidget* window) {
        for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    std::map<QString, int> paints, layouts;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints[o->objectName()];
        if (e->type() == QEvent::LayoutRequest) ++layouts[o->objectName()];
        return false;
    }
};

TEST(PassRepaint, AMovingPointerRepaintsTheViewAndTheReadoutsAlone) {
    // On a real desktop the window system repaints a window when it likes (an
    // expose after showing, an activation), which no pass asked for: only the
    // offscreen platform paints nothing but what the program asks.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "counts paints on the offscreen platform only";
    testing::FormRig rig;
    ASSERT_TRUE(rig.settings.Valid());
    auto form = rig.Make();
    const MagnifierControls& ui = form->Controls();
    rig.screen.cursor = {300, 200};
    form->show();
    form->CaptureAround(300, 200);
    // What showing the window posted (its polish and first layout) is done with.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    const QSize colourBox = ui.colourReadout->size();
    EventCounter counter(form.get());
    for (int i = 1; i <= 12; ++i) {
        // Colour texts of several widths, and positions of several lengths.
        const Point p{300 + i * 97, 200 + i * 41};
        rig.screen.cursor = p;
        form->CaptureAround(p.x, p.y);
        QApplication::processEvents();
        EXPECT_EQ(ui.colourReadout->size(), colourBox) << "the box follows no text";
    }
    EXPECT_GT(counter.paints["zoomView"], 0);
    // A read-out's text is painted by its opaque inside, with nothing beneath it.
    EXPECT_GT(counter.paints["positionReadoutInside"], 0);
    EXPECT_GT(counter.paints["colourReadoutInside"], 0);
    for (const char* still : {"zoomGroup", "stayOnTopBox", "interpolateBox", "showCursorBox",
                              "aboutButton", "viewPanel", "zoomX1", "zoomX3", "zoomX15",
                              "positionReadout", "colourReadout", "controlPanel"})
        EXPECT_EQ(counter.paints[still], 0) << still << " repainted by a pass";
    EXPECT_TRUE(counter.layouts.empty()) << counter.layouts.begin()->first.toStdString();
}

// The colour read-out's box is as wide as its widest text; a click beside the
// text it shows now is not a click on it.
TEST(PassRepaint, TheColourReadoutTakesClicksOnItsTextAlone) {
    testing::FormRig rig;
    ASSERT_TRUE(rig.settings.Valid());
    auto form = rig.Make();
    form->show();
    form->CaptureAround(300, 200);
    ClickableLabel* readout = form->Controls().colourReadout;
    int clicks = 0;
    QObject::connect(readout, &ClickableLabel::clicked, [&clicks] { ++clicks; });
    const int textWidth = readout->fontMetrics().horizontalAdvance(readout->text());
    ASSERT_LT(textWidth + 4, readout->width()) << readout->text().toStdString();
    auto click = [readout](int x) {
        const QPointF at(x, readout->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, readout->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, readout->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(readout, &press);
        QApplication::sendEvent(readout, &release);
    };
    click(textWidth / 2);
    EXPECT_EQ(clicks, 1) << "on the text";
    click(textWidth + 3);
    EXPECT_EQ(clicks, 1) << "beside the text";
}

}  // namespace
}  // namespace vistrel
