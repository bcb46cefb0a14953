// Real key presses on the real program, the real X clipboard read back with xclip.
#include <gtest/gtest.h>

#include <csignal>

#include <QSettings>

#include "resample/filters.h"
#include "resample/rescale.h"
#include "tests/support/images.h"
#include "tests/support/program_fixture.h"

namespace vistrel::e2e {
namespace {

class Keys : public ProgramTest {
  protected:
    void StartWith(const std::string& extra) {
        StoreSettings("Left=700\nTop=560\n" + extra);
        ASSERT_TRUE(Start()) << "the program's window did not appear";
        x_->Focus(window_);
        Settle(200);
    }
    void Key(const char* keysym, std::vector<const char*> mods = {}) {
        x_->PressKey(keysym, mods);
        Settle(300);
    }
    Rect Screen() const { return {0, 0, x_->ScreenWidth(), x_->ScreenHeight()}; }
};

TEST_F(Keys, CtrlUCopiesTheScreenRectangleOneToOne) {
    StartWith("");
    for (Point p : {Point{300, 300}, Point{0, 1023}, Point{1279, 0}}) {
        PointAt(p.x, p.y);
        Key("u", {"Control_L"});
        const Rect area = ExpectedSource(p, 507, 308, 6, Screen());
        std::string first;
        EXPECT_EQ(Mismatches(ClipboardImage(), PatternArea(area), &first), 0)
            << p.x << "," << p.y << " " << first;
    }
}

TEST_F(Keys, CtrlCCopiesThePlainViewWithAndWithoutTheMarker) {
    for (bool marker : {false, true}) {
        StartWith(marker ? "Cursor=1\n" : "");
        const Point p{300, 300};
        PointAt(p.x, p.y);
        Key("c", {"Control_L"});
        const Bitmap copy = ClipboardImage();
        std::string first;
        EXPECT_EQ(Mismatches(copy, x_->Grab(ViewRect()), &first), 0) << "equals the view " << first;
        const Rect area = ExpectedSource(p, 507, 308, 6, Screen());
        const int differing = Mismatches(copy, PlainExpected(area, 507, 308), &first);
        if (marker)
            EXPECT_GT(differing, 500) << "the arrow is in the copy";
        else
            EXPECT_EQ(differing, 0) << first;
        program_.reset();
    }
}

TEST_F(Keys, CtrlCOfTheInterpolatedViewIsTheRescaleOfCtrlU) {
    StartWith("Interpolate=1\nMagnification=8\n");
    PointAt(250, 410);
    Key("u", {"Control_L"});
    Bitmap unmagnified = ClipboardImage();
    ASSERT_EQ(unmagnified.Width(), 2 * (507 / 8));
    Key("c", {"Control_L"});
    const Bitmap zoomed = ClipboardImage();
    Bitmap expected(507, 308);
    FilteredRescale(unmagnified, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
    std::string first;
    EXPECT_EQ(Mismatches(zoomed, expected, &first), 0) << first;
}

TEST_F(Keys, TogglesByTheirLetters) {
    StartWith("");
    PointAt(300, 300);
    Key("i");  // interpolate on: the view is no longer blocks of pixels
    const Rect area = ExpectedSource({300, 300}, 507, 308, 6, Screen());
    std::string first;
    EXPECT_GT(Mismatches(x_->Grab(ViewRect()), PlainExpected(area, 507, 308), &first), 0);
    Key("i");
    EXPECT_EQ(Mismatches(x_->Grab(ViewRect()), PlainExpected(area, 507, 308), &first), 0) << first;
}

TEST_F(Keys, F1OpensTheAboutDialogWhileTheViewGoesOn) {
    StartWith("");
    Key("F1");
    const XWindow about = x_->FindWindow("About this program", std::chrono::seconds(3));
    ASSERT_NE(about, 0u) << "a window titled exactly \"About this program\"";
    // The view's right half is not under the dialog (centred on the screen).
    const Rect view = ViewRect();
    const Point probe{view.left + 400, view.top + 200};
    PointAt(100, 100);
    const std::uint32_t before = Rgb(x_->Grab({probe.x, probe.y, probe.x + 1, probe.y + 1}), 0, 0);
    PointAt(900, 150);
    const std::uint32_t after = Rgb(x_->Grab({probe.x, probe.y, probe.x + 1, probe.y + 1}), 0, 0);
    EXPECT_NE(before, after) << "passes go on while the dialog is open";
    x_->Focus(about);
    Key("Escape");
    EXPECT_EQ(x_->FindWindow("About this program", std::chrono::milliseconds(300)), 0u);
    EXPECT_TRUE(program_->Running());
}

TEST_F(Keys, EscapeEndsTheProgramAndSavesAllEightValues) {
    StartWith("Magnification=12\n");
    Key("x");  // nothing
    Key("Escape");
    EXPECT_EQ(program_->Wait(std::chrono::seconds(5)), 0);
    QSettings stored(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    EXPECT_EQ(stored.childKeys().size(), 8);
    EXPECT_EQ(stored.value("Magnification").toString(), "12");
    EXPECT_EQ(stored.value("Left").toString(), "700");
    EXPECT_EQ(stored.value("Top").toString(), "560");
    EXPECT_EQ(stored.value("Width").toString(), "544");
    EXPECT_EQ(stored.value("Height").toString(), "429");
}

// A logout or kill ends the program as Esc does: through the normal shutdown,
// which saves what the session changed.
TEST_F(Keys, EndingSignalsSaveTheSessionsChanges) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        StartWith("Interpolate=0\n");
        Key("i");  // ticks "Interpolate"
        ASSERT_EQ(::kill(program_->pid(), signal), 0);
        EXPECT_EQ(program_->Wait(std::chrono::seconds(5)), 0) << "signal " << signal;
        QSettings stored(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
        EXPECT_EQ(stored.value("Interpolate").toString(), "1") << "signal " << signal;
        EXPECT_EQ(stored.childKeys().size(), 8) << "signal " << signal;
    }
}

}  // namespace
}  // namespace vistrel::e2e
