// Where a stored window opens on a plain X server, which places a window
// exactly where the program asks (no window manager): one partly left of the
// screen reopens where it was, run after run; one on no monitor comes back at
// 0, 0, where the user can reach it.
#include <gtest/gtest.h>

#include <QSettings>

#include <string>

#include "tests/support/program_fixture.h"
#include "tests/support/wait.h"

namespace vistrel::e2e {
namespace {

using testing::kPatience;
using testing::NeverCame;
using testing::WaitFor;

class Placement : public ProgramTest {
  protected:
    bool OpensAt(const Rect& outer) {
        return WaitFor([&] { return OuterRect() == outer; });
    }
    // Quits with Esc and gives back the stored bounds as text, "left/top/width/height".
    std::string QuitAndReadBounds() {
        x_->Focus(window_);
        x_->PressKey("Escape");
        EXPECT_EQ(program_->Wait(kPatience), 0);
        const QSettings stored(QString::fromStdString(SettingsFile().string()),
                               QSettings::IniFormat);
        std::string bounds;
        for (const char* name : {"Left", "Top", "Width", "Height"}) {
            if (!bounds.empty()) bounds += '/';
            bounds += stored.value(name).toString().toStdString();
        }
        return bounds;
    }
};

TEST_F(Placement, AWindowPartlyLeftOfTheScreenReopensWhereItWasRunAfterRun) {
    StoreSettings("Left=-300\nTop=150\nWidth=600\nHeight=500\n");
    for (int run = 1; run <= 4; ++run) {
        ASSERT_TRUE(Start()) << "run " << run;
        EXPECT_TRUE(OpensAt({-300, 150, 300, 650})) << NeverCame("the window at -300, 150");
        EXPECT_EQ(QuitAndReadBounds(), "-300/150/600/500") << "run " << run;
    }
}

TEST_F(Placement, AWindowOnNoMonitorComesBackAtTheOrigin) {
    // Wholly left of the screen; the farthest the window system can place; a
    // stored number beyond that, cut to it.
    for (const char* left : {"-600", "-32768", "-2147483648"}) {
        SCOPED_TRACE(std::string("Left=") + left);
        End();  // a fresh settings folder for each
        Begin("e2e");
        StoreSettings(std::string("Left=") + left + "\nTop=150\n");
        ASSERT_TRUE(Start());
        EXPECT_TRUE(OpensAt({0, 0, 544, 429})) << NeverCame("the window at 0, 0");
        EXPECT_EQ(QuitAndReadBounds(), "0/0/544/429");
    }
}

}  // namespace
}  // namespace vistrel::e2e
