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
    }
    // What a key does is waited for where it shows.
    void Key(const char* keysym, std::vector<const char*> mods = {}) { x_->PressKey(keysym, mods); }
    Rect Screen() const { return {0, 0, x_->ScreenWidth(), x_->ScreenHeight()}; }
    // The x3 view around `p`, plain or interpolated.
    Bitmap Expected(Point p, bool interpolated = false) const {
        const Rect source = ExpectedSource(p, 507, 308, 6, Screen());
        if (!interpolated) return PlainExpected(source, 507, 308);
        Bitmap area = PatternArea(source), expected(507, 308);
        FilteredRescale(area, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
        return expected;
    }
};

TEST_F(Keys, CtrlUCopiesTheScreenRectangleOneToOne) {
    StartWith("");
    for (Point p : {Point{300, 300}, Point{0, 1023}, Point{1279, 0}}) {
        PointAt(p.x, p.y);
        ASSERT_TRUE(Shows(ViewRect(), Expected(p))) << "the pointer has arrived";
        Key("u", {"Control_L"});
        const Rect area = ExpectedSource(p, 507, 308, 6, Screen());
        EXPECT_TRUE(Holds(PatternArea(area))) << p.x << "," << p.y;
    }
}

TEST_F(Keys, CtrlCCopiesThePlainViewWithAndWithoutTheMarker) {
    for (bool marker : {false, true}) {
        StartWith(marker ? "Cursor=1\n" : "");
        const Point p{300, 300};
        PointAt(p.x, p.y);
        // The view around the pointer, the marker (if any) where the pointer is.
        ASSERT_TRUE(
            Came([&] { return Rgb(x_->Grab(ViewRect()), 100, 50) == Rgb(Expected(p), 100, 50); },
                 "the view around the pointer"));
        Key("c", {"Control_L"});
        Bitmap copy;
        std::string first;
        EXPECT_TRUE(Came(
            [&] { return Mismatches(copy = ClipboardImage(), x_->Grab(ViewRect()), &first) == 0; },
            "a copy on the clipboard that equals the view"))
            << first;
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
    ASSERT_TRUE(Came([&] { return ClipboardImage().Width() > 0; }, "the Ctrl+U copy"));
    Bitmap unmagnified = ClipboardImage();
    ASSERT_EQ(unmagnified.Width(), 2 * (507 / 8));
    Bitmap expected(507, 308);
    FilteredRescale(unmagnified, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
    // Ctrl+U reads the screen when it is pressed; Ctrl+C copies the last pass's
    // view, which takes in the pointer's move at the next pass: copied again
    // until it has.
    std::string first = "no copy of the whole view";
    EXPECT_TRUE(Came(
        [&] {
            Key("c", {"Control_L"});
            const Bitmap zoomed = ClipboardImage();
            return zoomed.Width() == 507 && Mismatches(zoomed, expected, &first) == 0;
        },
        "a Ctrl+C copy that is the rescale of the Ctrl+U copy"))
        << first;
}

TEST_F(Keys, TogglesByTheirLetters) {
    StartWith("");
    PointAt(300, 300);
    ASSERT_TRUE(Shows(ViewRect(), Expected({300, 300})));
    Key("i");  // interpolate on: the view is no longer blocks of pixels, but their rescale
    EXPECT_TRUE(Shows(ViewRect(), Expected({300, 300}, true)));
    std::string first;
    EXPECT_GT(Mismatches(x_->Grab(ViewRect()), Expected({300, 300}), &first), 0);
    Key("i");
    EXPECT_TRUE(Shows(ViewRect(), Expected({300, 300})));
}

TEST_F(Keys, F1OpensTheAboutDialogWhileTheViewGoesOn) {
    StartWith("");
    Key("F1");
    const XWindow about = x_->FindWindow("About this program");
    ASSERT_NE(about, 0u) << "a window titled exactly \"About this program\"";
    // The view's right half is not under the dialog (centred on the screen).
    const Rect view = ViewRect();
    const Point probe{view.left + 400, view.top + 200};
    auto probed = [&] { return Rgb(x_->Grab({probe.x, probe.y, probe.x + 1, probe.y + 1}), 0, 0); };
    PointAt(100, 100);
    const std::uint32_t before = Rgb(Expected({100, 100}), 400, 200);
    EXPECT_TRUE(Came([&] { return probed() == before; }, "the view around (100, 100)"));
    PointAt(900, 150);
    const std::uint32_t after = Rgb(Expected({900, 150}), 400, 200);
    EXPECT_NE(before, after) << "the probe tells the two places apart";
    EXPECT_TRUE(Came([&] { return probed() == after; }, "the view around (900, 150)"))
        << "passes go on while the dialog is open";
    x_->Focus(about);
    Key("Escape");
    EXPECT_TRUE(Came([&] { return x_->FindWindows("About this program").empty(); },
                     "the About dialog closing"));
    EXPECT_TRUE(program_->Running());
}

TEST_F(Keys, EscapeEndsTheProgramAndSavesAllEightValues) {
    StartWith("Magnification=12\n");
    Key("x");  // nothing
    Key("Escape");
    EXPECT_EQ(program_->Wait(), 0);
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
        PointAt(300, 300);
        ASSERT_TRUE(Shows(ViewRect(), Expected({300, 300})));
        Key("i");  // ticks "Interpolate"
        ASSERT_TRUE(Shows(ViewRect(), Expected({300, 300}, true))) << "signal " << signal;
        ASSERT_EQ(::kill(program_->pid(), signal), 0);
        EXPECT_EQ(program_->Wait(), 0) << "signal " << signal;
        QSettings stored(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
        EXPECT_EQ(stored.value("Interpolate").toString(), "1") << "signal " << signal;
        EXPECT_EQ(stored.childKeys().size(), 8) << "signal " << signal;
    }
}

}  // namespace
}  // namespace vistrel::e2e
