// soak [SECONDS]
// Runs the real program under the current X server (with a window manager) for
// SECONDS (default 180) with random pointer moves across the screen and off its
// edges, zoom changes, the toggles, resizes from the minimum up to the screen,
// the About dialog, and both copies. Every few seconds it samples the program's
// resident memory and CPU and checks that the passes still run. It fails when
// memory grows by more than 2 MB after the first minute, when the program dies
// or stops updating, or when it reports X errors.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/program_session.h"
#include "tests/support/soak_driver.h"
#include "tests/support/wait.h"

using namespace vistrel;
using namespace vistrel::e2e;
using vistrel::testing::SoakDesktop;

namespace {

// The program under the soak: the end-to-end tests' session, driven by hand.
class Soak : public ProgramSession {
  public:
    XSession& x() { return *x_; }
    Program& program() { return *program_; }
    XWindow window() const { return window_; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: soak [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    Soak session;
    session.Begin("soak");
    session.StoreSettings("Left=700\nTop=500\n");
    const std::string errors = (session.Config() / "stderr").string();
    const bool started = session.Start({}, errors);
    XSession& x = session.x();
    Program& program = session.program();
    const XWindow window = session.window();
    if (!started) {
        std::puts("FAIL the window did not appear");
        return 1;
    }
    SoakDesktop desktop;
    desktop.movePointer = [&](int px, int py) { x.MovePointer(px, py); };
    desktop.click = [&](int px, int py) {
        x.MovePointer(px, py);
        x.Click();
    };
    desktop.key = [&](const char* keysym, std::vector<const char*> modifiers) {
        x.Activate(window);
        if (!testing::WaitFor([&] { return x.HasFocus(window); }))
            std::puts(testing::NeverCame("the focus on the program's window").c_str());
        x.PressKey(keysym, modifiers);
    };
    // Still updating: at the designed size, away from the pointer, the swatch
    // comes to show the pixel under the pointer.
    desktop.following = [&](std::mt19937& rng) {
        const Point p{std::uniform_int_distribution<int>(0, 600)(rng),
                      std::uniform_int_distribution<int>(0, 400)(rng)};
        x.MovePointer(p.x, p.y);
        if (testing::WaitFor([&] { return session.SwatchRgb() == testing::PatternRgb(p.x, p.y); }))
            return true;
        std::puts(testing::NeverCame("the swatch showing the pixel under the pointer").c_str());
        return false;
    };

    testing::SoakMeter meter(program.pid());
    int failures = testing::DriveSoak(x, window, program, errors, seconds, desktop, meter);
    int status = -1;
    if (program.Running()) {
        failures += testing::EndSoak(x, window, program, errors, meter, &status);
        if (status < 0) {
            std::puts("the screen is in soak-end.png");
            if (std::system("import -window root soak-end.png 2>/dev/null") != 0)
                std::puts("(the screenshot could not be taken)");
        }
    }
    session.End();
    std::printf("%d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
    return failures ? 1 : 0;
}
