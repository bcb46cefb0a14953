// Picks the screen backend once, at start-up.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen_services.h"

namespace vistrel {

std::unique_ptr<ScreenServices> CreateScreenServices() {
    const char* forced = std::getenv("VISTREL_SCREEN");
    const std::string choice = forced ? forced : "";
    const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    // An unset or empty VISTREL_SCREEN follows Qt's platform; "qt" always picks Qt's screens, and
    // any other value forces an X11 attempt even off xcb.
    if (choice == "qt" || (choice.empty() && !xcb)) return CreateQtScreenServices();

    std::string whyNot;
    if (auto x11 = CreateX11ScreenServices(&whyNot)) return x11;
    // The failure is only reported, not fatal: Qt's screens serve instead.
    std::fprintf(stderr, "vistrel: X11 screen access failed (%s); using Qt's screens\n",
                 whyNot.c_str());
    return CreateQtScreenServices();
}

}  // namespace vistrel
