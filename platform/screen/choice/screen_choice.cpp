// Picks the screen backend once, at start-up.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/screen_services.h"

#ifdef VISTREL_PORTAL
#include "platform/portal_screen.h"
#include "settings/screen_cast_token.h"
#endif

namespace vistrel {

namespace {
std::function<void()> beforeEarlyExit;
}

void SetBeforeEarlyExit(std::function<void()> work) {
    beforeEarlyExit = std::move(work);
}

void RunBeforeEarlyExit() {
    if (auto work = std::exchange(beforeEarlyExit, nullptr)) work();
}

namespace {

// The backends this build has, by the names VISTREL_SCREEN takes.
const char* const kBackendNames[] = {
#ifdef VISTREL_PORTAL
    "portal",
#endif
#ifdef VISTREL_X11
    "x11",
#endif
#ifdef _WIN32
    "windows",
#endif
    "qt",
};

// VISTREL_SCREEN's value, or empty for the automatic choice; a name this build
// does not know is said once on standard error and left to the automatic choice.
std::string ForcedBackend() {
    const char* forced = std::getenv("VISTREL_SCREEN");
    const std::string choice = forced ? forced : "";
    if (choice.empty()) return choice;
    std::string names;
    for (const char* name : kBackendNames) {
        if (choice == name) return choice;
        names += names.empty() ? "" : ", ";
        names += name;
    }
    std::fprintf(stderr,
                 "tavorix: VISTREL_SCREEN=%s names no screen backend (%s); choosing one as "
                 "usual\n",
                 choice.c_str(), names.c_str());
    return {};
}

}  // namespace

std::unique_ptr<ScreenServices> CreateScreenServices() {
    const std::string choice = ForcedBackend();
#ifdef VISTREL_PORTAL
    // On Wayland neither X11 (even through XWayland) nor Qt can read the desktop.
    if (choice == "portal" || (choice.empty() && InWaylandSession())) {
        PortalOptions options;
        options.restoreToken = LoadScreenCastToken();
        options.tokenChanged = [](const std::string& token) { SaveScreenCastToken(token); };
        return CreatePortalScreenServices(std::move(options));
    }
#endif
#ifdef VISTREL_X11
    const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    if (choice == "x11" || (choice.empty() && xcb)) {
        std::string whyNot;
        if (auto x11 = CreateX11ScreenServices(&whyNot)) return x11;
        std::fprintf(stderr, "tavorix: X11 screen access failed (%s); using Qt's screens\n",
                     whyNot.c_str());
    }
#endif
#ifdef _WIN32
    if (choice != "qt") return CreateWindowsScreenServices();
#endif
    return CreateQtScreenServices();
}

void ChooseWindowSystem() {
#ifdef VISTREL_PORTAL
    PreferXWayland();
#endif
}

}  // namespace vistrel
