// The main window on the offscreen platform, over a synthetic screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <fstream>

#include "mag/form1.h"
#include "mag/logic/pass_geometry.h"
#include "tests/mag/fake_screen.h"

namespace vistrel {
namespace {

using testing::FakeColour;
using testing::FakeScreen;

std::uint32_t ViewRgb(const Bitmap& view, int x, int y) {  // red in the low byte
    const std::uint8_t* p = view.ScanLine(y) + 3 * x;
    return p[2] | p[1] << 8 | p[0] << 16;
}

class Form : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        store_ = CreateSettingsStore();
    }
    void StoreSettings(const std::string& general) {
        QDir().mkpath(dir_.path() + "/Orbanite");
        std::ofstream((dir_.path() + "/Orbanite/Tavorix.ini").toStdString()) << "[General]\n"
                                                                             << general;
    }
    std::unique_ptr<TForm1> Make() {
        return std::make_unique<TForm1>(screen_, *store_, clipboard_);
    }

    QTemporaryDir dir_;
    std::unique_ptr<RegistryStore> store_;
    FakeScreen screen_;
    testing::FakeClipboard clipboard_;
};

TEST_F(Form, ReadoutsAreEmptyUntilTheFirstPassWhichShowRuns) {
    auto form = Make();
    EXPECT_TRUE(form->rgblabel->text().isEmpty());
    EXPECT_TRUE(form->xyLabel->text().isEmpty());
    EXPECT_TRUE(form->colpanel->findChildren<QWidget*>().isEmpty());
    screen_.cursor = {300, 200};
    form->show();  // the first pass runs while the window is being shown
    EXPECT_EQ(screen_.captures, 1);
    EXPECT_EQ(form->xyLabel->text(), "300, 200");
    EXPECT_EQ(form->rgblabel->text(), "RGB: 44,200,1");  // 300 = 0x12C
    EXPECT_EQ(form->colpanel->palette().color(QPalette::Window), QColor(44, 200, 1));
    EXPECT_EQ(form->Timer1->interval(), 35);
    EXPECT_TRUE(form->State().GrabBusy);
}

TEST_F(Form, PassesNeedAReleaseTickBetweenThem) {
    auto form = Make();
    form->show();
    const int after = screen_.captures;
    form->Timer2Timer();
    form->Timer2Timer();
    EXPECT_EQ(screen_.captures, after) << "no release tick yet";
    form->Timer1Timer();
    form->Timer2Timer();
    EXPECT_EQ(screen_.captures, after + 1);
    form->Timer2Timer();
    EXPECT_EQ(screen_.captures, after + 1);
}

TEST_F(Form, NoPassAndNoPointerReadWhileMinimised) {
    auto form = Make();
    form->showMinimized();
    QApplication::processEvents();
    const int reads = screen_.cursorReads, captures = screen_.captures;
    form->State().GrabBusy = false;
    form->Timer2Timer();
    EXPECT_EQ(screen_.cursorReads, reads);
    EXPECT_EQ(screen_.captures, captures);
}

TEST_F(Form, PlainViewMapsBlocksOfSourcePixels) {
    auto form = Make();
    screen_.cursor = {512, 384};
    form->show();
    const Bitmap& view = form->ViewBitmap();
    ASSERT_EQ(view.Width(), form->Image1->width());
    const int w = view.Width(), h = view.Height();
    const Rect src = ComputePassGeometry({512, 384}, w, h, 6, {0, 0, 1024, 768}).SourceRect;
    for (int j = 0; j < h; j += 7)
        for (int i = 0; i < w; i += 5)
            ASSERT_EQ(ViewRgb(view, i, j),
                      FakeColour({src.left + i * src.Width() / w, src.top + j * src.Height() / h}))
                << i << "," << j;
}

TEST_F(Form, MarkerOnlyWhenShowCursorIsTicked) {
    auto form = Make();
    form->show();
    const Bitmap& view = form->ViewBitmap();
    const Point tip{view.Width() / 2, view.Height() / 2};
    const std::uint32_t bare = ViewRgb(view, tip.x + 5, tip.y + 20);
    EXPECT_NE(bare, 0xffffffu);
    form->cursorcheckbox->setChecked(true);
    EXPECT_TRUE(form->State().CursorOn);
    form->GrabScreen(screen_.cursor.x, screen_.cursor.y);
    EXPECT_EQ(ViewRgb(view, tip.x, tip.y), 0u);                  // outline at the tip
    EXPECT_EQ(ViewRgb(view, tip.x + 5, tip.y + 20), 0xffffffu);  // filled white
    form->cursorcheckbox->setChecked(false);
    form->GrabScreen(screen_.cursor.x, screen_.cursor.y);
    EXPECT_EQ(ViewRgb(view, tip.x + 5, tip.y + 20), bare);
}

TEST_F(Form, HexReadoutFlipsAtTheNextPass) {
    auto form = Make();
    screen_.cursor = {255, 128};
    form->show();
    EXPECT_EQ(form->rgblabel->text(), "RGB: 255,128,0");
    form->rgblabelClick();
    EXPECT_EQ(form->rgblabel->text(), "RGB: 255,128,0") << "unchanged until the next pass";
    form->GrabScreen(255, 128);
    EXPECT_EQ(form->rgblabel->text(), "#FF8000");
    form->rgblabelClick();
    form->GrabScreen(-5, 100);
    EXPECT_EQ(form->rgblabel->text(), "RGB: 0,0,0");
    EXPECT_EQ(form->xyLabel->text(), "-5, 100");
}

TEST_F(Form, EmptySourceFillsTheViewAndRaisesNothing) {
    auto form = Make();
    form->show();
    form->resize(QSize(150, 150) - (form->frameGeometry().size() - form->size()));
    // the smallest outer size gives the smallest view: 113 x 29
    ASSERT_EQ(form->Image1->size(), QSize(113, 29));
    form->rbx15->setChecked(true);
    form->cbinterpolate->setChecked(true);
    screen_.cursor = {5, -3};
    EXPECT_NO_THROW(form->GrabScreen(5, -3));
    const QColor panel = form->Panel1->palette().color(QPalette::Window);
    EXPECT_EQ(ViewRgb(form->ViewBitmap(), 50, 10),
              static_cast<std::uint32_t>(panel.red() | panel.green() << 8 | panel.blue() << 16));
    EXPECT_EQ(form->xyLabel->text(), "5, -3");
}

TEST_F(Form, FailedCaptureSaysSoInTheView) {
    auto form = Make();
    screen_.broken = true;
    form->show();
    EXPECT_EQ(form->Image1->Message(), "No screen here.");
    screen_.broken = false;
    form->GrabScreen(10, 10);
    EXPECT_TRUE(form->Image1->Message().isEmpty());
}

TEST_F(Form, ResizeLayout) {
    auto form = Make();
    form->show();
    const struct {
        QSize outer, panel1, image1;
        int button1, xyLabel;
    } cases[] = {{{544, 429}, {522, 324}, {507, 308}, 515, 419},
                 {{150, 150}, {128, 45}, {113, 29}, 121, 25}};
    const QSize frame = form->frameGeometry().size() - form->size();
    for (const auto& c : cases) {
        form->resize(c.outer - frame);  // the offsets apply to the outer size
        EXPECT_EQ(form->Panel1->size(), c.panel1);
        EXPECT_EQ(form->Image1->size(), c.image1);
        EXPECT_EQ(form->ViewBitmap().Width(), c.image1.width());
        EXPECT_EQ(form->ViewBitmap().Height(), c.image1.height());
        EXPECT_EQ(form->Button1->x(), c.button1);
        EXPECT_EQ(form->xyLabel->x(), c.xyLabel);
        EXPECT_EQ(form->Panel2->geometry(), QRect(0, form->height() - 60, form->width(), 60));
    }
    form->resize(100, 90);
    EXPECT_EQ(form->frameGeometry().size(), QSize(150, 150)) << "never below 150 x 150 outer";
}

TEST_F(Form, StartUpSelectsTheStoredZoomAndTicksTheStoredBoxes) {
    const struct {
        const char* file;
        int code;
        QRadioButton* TForm1::*button;
        bool onTop, interpolate, cursor;
        int topMostRequestsAfterShow;
    } cases[] = {
        {"", 6, &TForm1::rbx3, false, false, false, 0},
        {"Magnification=30\n", 30, &TForm1::rbx15, false, false, false, 0},
        {"Magnification=7\n", 6, &TForm1::rbx3, false, false, false, 0},
        {"Magnification=-2\n", 6, &TForm1::rbx3, false, false, false, 0},
        {"Magnification=3\nInterpolate=1\n", 3, &TForm1::rbx1_5, false, true, false, 0},
        {"OnTop=1\nCursor=1\nMagnification=18\n", 18, &TForm1::rbx9, true, false, true, 2},
    };
    for (const auto& c : cases) {
        StoreSettings(c.file);
        auto form = Make();
        EXPECT_EQ(form->State().MagCode, c.code) << c.file;
        EXPECT_TRUE(((*form).*(c.button))->isChecked()) << c.file;
        EXPECT_EQ(form->cbontop->isChecked(), c.onTop);
        EXPECT_EQ(form->cbinterpolate->isChecked(), c.interpolate);
        EXPECT_EQ(form->cursorcheckbox->isChecked(), c.cursor);
        EXPECT_EQ(form->State().StayOnTop, c.onTop);
        EXPECT_EQ(form->State().InterpolateOn, c.interpolate);
        EXPECT_EQ(form->State().CursorOn, c.cursor);
        form->show();
        EXPECT_EQ(form->TopMostRequests(), c.topMostRequestsAfterShow) << c.file;
        EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
    }
}

TEST_F(Form, DestructionSavesTheStateAndABadCodeComesBackAsSix) {
    StoreSettings("Magnification=7\nLeft=20\nTop=30\n");
    {
        auto form = Make();
        form->show();
        form->cbontop->setChecked(true);
        form->cursorcheckbox->setChecked(true);
        form->rbx9->setChecked(true);
    }
    QSettings stored(dir_.path() + "/Orbanite/Tavorix.ini", QSettings::IniFormat);
    EXPECT_EQ(stored.value("OnTop").toString(), "1");
    EXPECT_EQ(stored.value("Interpolate").toString(), "0");
    EXPECT_EQ(stored.value("Cursor").toString(), "1");
    EXPECT_EQ(stored.value("Magnification").toString(), "18");
    EXPECT_EQ(stored.value("Left").toString(), "20");
    EXPECT_EQ(stored.value("Top").toString(), "30");
    EXPECT_EQ(stored.value("Width").toString(), "544");
    EXPECT_EQ(stored.value("Height").toString(), "429");
}

TEST_F(Form, TheSavedSizeIsTheOuterSizeAfterTheUserResized) {
    StoreSettings("Width=500\nHeight=400\n");
    auto form = Make();
    form->show();
    EXPECT_EQ(form->frameGeometry().size(), QSize(500, 400));
    const QSize frame = form->frameGeometry().size() - form->size();
    form->resize(QSize(640, 480) - frame);  // as a drag of the border would
    EXPECT_EQ(form->CurrentSettings()[kWidth], 640);
    EXPECT_EQ(form->CurrentSettings()[kHeight], 480);
}

TEST_F(Form, ClickingTheCheckedZoomButtonChangesNothing) {
    auto form = Make();
    form->rbx2->setChecked(true);
    EXPECT_EQ(form->State().MagCode, 4);
    form->State().MagCode = 99;  // would be overwritten if the handler ran again
    form->rbx2->click();
    EXPECT_EQ(form->State().MagCode, 99);
    form->rbx1_5->click();
    EXPECT_EQ(form->State().MagCode, 3);
}

}  // namespace
}  // namespace vistrel
