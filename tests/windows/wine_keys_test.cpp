// Real key presses on tavorix.exe under wine; the copies read back from the X
// clipboard, where wine offers a Windows bitmap as image/bmp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "resample/filters.h"
#include "resample/rescale.h"
#include "tests/support/images.h"
#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

using namespace std::chrono_literals;

// Each test starts its own program; the prefix's registry keys are emptied by Begin beforehand.
class WineKeys : public WineProgramTest {
  protected:
    // StartPlaced only adds Left and Top when `values` lacks them, so every window here opens at
    // 700,560.
    void StartWith(std::map<std::string, std::string> values) {
        ASSERT_TRUE(StartPlaced(std::move(values), 700, 560))
            << "the program's window did not appear";
    }
    // Moves the pointer and waits until the plain view at `code` shows the place.
    void PointAtPlainly(Point p, int code) {
        std::string first;
        // 507 by 308 is the view's size at 96 ppi, the same size ViewRect gives; a nonzero count
        // stops this helper, though the calling test goes on.
        ASSERT_EQ(
            PointAndCompare(p, PlainExpected(ExpectedSource(p, 507, 308, code, Screen()), 507, 308),
                            &first),
            0)
            << first;
    }
    // CopyByKey already presses the key again when nothing comes; an empty copy is still returned,
    // so the comparison after it reports too.
    Bitmap CopyBy(const char* letter) {
        std::string problem;
        Bitmap copy = CopyByKey(letter, &problem);
        EXPECT_GT(copy.Width(), 0) << problem;
        return copy;
    }
};

// At each pointer place, Ctrl+U's copy must equal the pattern under the source rectangle pixel for
// pixel, with no magnification.
TEST_F(WineKeys, CtrlUCopiesTheScreenRectangleOneToOne) {
    StartWith({});
    for (Point p : {Point{300, 300}, Point{0, 1023}, Point{1279, 0}}) {
        PointAtPlainly(p, 6);
        std::string first;
        EXPECT_EQ(
            Mismatches(CopyBy("u"), PatternArea(ExpectedSource(p, 507, 308, 6, Screen())), &first),
            0)
            << p.x << "," << p.y << " " << first;
    }
}

TEST_F(WineKeys, CtrlCCopiesThePlainViewWithAndWithoutTheMarker) {
    // Each pass stores Cursor, which reg add overwrites, then starts its own program; End at the
    // bottom of the loop clears it before the next pass.
    for (bool marker : {false, true}) {
        StartWith({{"Cursor", marker ? "1" : "0"}});
        const Point p{300, 300};
        x_->MovePointer(p.x, p.y);
        const Bitmap plain = PlainExpected(ExpectedSource(p, 507, 308, 6, Screen()), 507, 308);
        std::string first;
        // With the marker the view never equals the plain picture: wait for the
        // pass by a pixel the arrow leaves alone.
        ASSERT_TRUE(testing::WaitFor(
            [&] { return Rgb(x_->Grab(ViewRect()), 100, 50) == Rgb(plain, 100, 50); },
            kWineReaction))
            << testing::NeverCame("the view of the place", kWineReaction);
        // The copy must equal the view exactly as grabbed from the screen, then is compared with
        // the plain picture: more than 500 differing pixels with the arrow, none without it.
        const Bitmap copy = CopyBy("c");
        EXPECT_EQ(Mismatches(copy, x_->Grab(ViewRect()), &first), 0) << "equals the view " << first;
        const int differing = Mismatches(copy, plain, &first);
        if (marker)
            EXPECT_GT(differing, 500) << "the arrow is in the copy";
        else
            EXPECT_EQ(differing, 0) << first;
        End();
    }
}

// At Magnification 8, Ctrl+U is expected to give 2 * (507 / 8) = 2 * 63 = 126 pixels across.
TEST_F(WineKeys, CtrlCOfTheInterpolatedViewIsTheRescaleOfCtrlU) {
    StartWith({{"Interpolate", "1"}, {"Magnification", "8"}});
    const Point p{250, 410};
    Bitmap source = PatternArea(ExpectedSource(p, 507, 308, 8, Screen()));
    Bitmap expected(507, 308);
    FilteredRescale(source, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
    std::string first;
    ASSERT_EQ(PointAndCompare(p, expected, &first), 0) << first;
    Bitmap unmagnified = CopyBy("u");
    ASSERT_EQ(unmagnified.Width(), 2 * (507 / 8));
    Bitmap rescaled(507, 308);
    // Rescaling that copy to 507 by 308 with the same Lanczos3 reference path must match Ctrl+C's
    // copy, so Ctrl+C holds the interpolated view.
    FilteredRescale(unmagnified, rescaled, Lanczos3Kernel, 3.0f, RescalePath::Reference);
    EXPECT_EQ(Mismatches(CopyBy("c"), rescaled, &first), 0) << first;
}

// I toggles Interpolate and takes the focus to it; Tab goes on to the selected
// zoom factor, where the arrows choose the next ones.
TEST_F(WineKeys, LettersToggleAndArrowsStepThroughTheZoomRow) {
    StartWith({});
    const Point p{300, 300};
    PointAtPlainly(p, 6);
    Key("i");
    const Bitmap plain = PlainExpected(ExpectedSource(p, 507, 308, 6, Screen()), 507, 308);
    std::string first;
    EXPECT_TRUE(testing::WaitFor(
        [&] { return Mismatches(x_->Grab(ViewRect()), plain, &first) > 0; }, kWineReaction))
        << testing::NeverCame("the interpolated view, no longer blocks of pixels", kWineReaction);
    Key("i");
    EXPECT_EQ(AwaitView(plain, &first), 0) << "plain again: " << first;
    struct Step {
        const char* key;
        int code;
    } const steps[] = {{"Tab", 6}, {"Right", 8}, {"Down", 12}, {"Left", 8}, {"Up", 6}, {"Left", 4}};
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(AwaitView(PlainExpected(ExpectedSource(p, 507, 308, s.code, Screen()), 507, 308),
                            &first),
                  0)
            << "after " << s.key << ", zoom code " << s.code << ": " << first;
    }
}

TEST_F(WineKeys, F1OpensTheAboutDialogWhileTheViewGoesOn) {
    StartWith({});
    x_->MovePointer(100, 100);
    Key("F1");
    const XWindow about = x_->FindWindow("About this program", kWineReaction);
    ASSERT_NE(about, 0u) << "a window titled exactly \"About this program\"";
    // The dialog is centred on the screen, over the view's left part: the view
    // right of it is compared, once the dialog has come to its place.
    Rect placed = x_->ClientRect(about);
    // Each poll watches 300 ms; `placed` is refreshed inside the watch, so the next poll compares
    // with the latest place.
    ASSERT_TRUE(testing::WaitFor([&] {
        const Rect before = placed;
        return testing::WatchThatNothingHappens(
            300ms, [&] { return !((placed = x_->ClientRect(about)) == before); });
    })) << testing::NeverCame("the About dialog at rest");
    const Rect view = ViewRect();
    // The count of view columns hidden by the dialog; 0 when the dialog ends left of the view. For
    // example, with the view at 712 and the dialog's right edge at 1000, from is 288.
    const int from = std::max(x_->ClientRect(about).right, view.left) - view.left;
    ASSERT_LT(from, 400) << "the dialog hides most of the view";
    const Point p{900, 150};
    const Bitmap expected = PlainExpected(ExpectedSource(p, 507, 308, 6, Screen()), 507, 308);
    x_->MovePointer(p.x, p.y);
    std::string first;
    EXPECT_EQ(AwaitPart(expected, {from, 0, 507, 308}, &first), 0) << first;
    // The Escape goes to the dialog, focused directly; Key would focus the main window and end the
    // program.
    x_->Focus(about);
    x_->PressKey("Escape");
    EXPECT_TRUE(testing::WaitFor([&] { return x_->FindWindows("About this program").empty(); },
                                 kWineReaction))
        << testing::NeverCame("the About dialog closed", kWineReaction);
    EXPECT_TRUE(program_->Running());
}

TEST_F(WineKeys, EscapeEndsTheProgramAndSavesAllEightValues) {
    StartWith({{"Magnification", "12"}});
    // An unbound letter, which must change no stored value.
    Key("x");  // nothing
    Key("Escape");
    ASSERT_EQ(AwaitExit(), 0);
    const auto stored = Prefix().Values(kUserKey);
    // Left and Top come from StartPlaced; 544 by 429 is the designed outer size.
    EXPECT_EQ(stored.size(), 8u);
    const std::pair<const char*, const char*> expected[] = {
        {"Magnification", "12"}, {"Left", "700"}, {"Top", "560"},       {"Width", "544"},
        {"Height", "429"},       {"OnTop", "0"},  {"Interpolate", "0"}, {"Cursor", "0"}};
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(stored.count(name)) << name;
        EXPECT_EQ(stored.at(name), (RegistryValue{"REG_SZ", value})) << name;
    }
}

}  // namespace
}  // namespace vistrel::e2e
