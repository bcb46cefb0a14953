// Vistrel: a screen magnifier.
#include <QApplication>
#include <QIcon>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdlib>
#include <functional>
#include <string>

#include "app/command_line.h"
#include "app/quit_on_signal.h"
#include "mag/mag.h"
#include "platform/clipboard.h"
#include "platform/screen/choice/screen_choice.h"
#include "platform/screen/early_exit.h"
#include "platform/window_system.h"
#include "settings/screen_cast_token.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = vistrel::HandleCommandLine(argc, argv)) return *status;
#ifdef __GLIBC__
    // The program allocates large, short-lived pictures (captures, views, copies)
    // all day. Serve them from their own mappings, returned to the system when
    // freed, so that they do not leave holes in the heap that keep it large.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Qt's scaling lays the controls out in device-independent pixels, fractional
    // desktop scales (125 %, 150 %) as they are; the view paints device pixels
    // itself.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    vistrel::ChooseWindowSystem();
    vistrel::StartupGuard startup;  // no display: one line and exit 1, not an abort
    QApplication app(argc, argv);
    startup.Done();
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Vistrel"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    // The portal's restore token lives with the settings.
    vistrel::ScreenOptions screenOptions;
    screenOptions.restoreToken = vistrel::LoadScreenCastToken();
    screenOptions.restoreTokenChanged = [](const std::string& token) {
        vistrel::SaveScreenCastToken(token);
    };
    auto screen = vistrel::CreateScreenServices(screenOptions);
    if (!screen) return 1;  // said on standard error
    auto store = vistrel::CreateSettingsStore();
    auto clipboard = vistrel::CreateClipboardService();
    auto stacking = vistrel::CreateWindowStacking();
    int result = 0;
    {
        vistrel::MagnifierWindow form({*screen, *store, *clipboard, *stacking});
        // Saves the settings when the program ends before its window could.
        vistrel::SetBeforeEarlyExit([&form] {
            try {
                form.SaveSettings();
            } catch (...) {  // said on standard error by the store; nothing to show it on
            }
        });
        std::atexit([] { vistrel::RunBeforeEarlyExit(); });
        // A logout or kill ends the program as Esc does, and so does a session
        // manager's quit; a session manager's request to save is a save.
        vistrel::QuitOnSignal quitOnSignal(
            [&form] { form.Quit(vistrel::MagnifierWindow::QuitCause::Signal); });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form] {
            try {
                form.SaveSettings();
            } catch (...) {
            }
        });
        form.show();
        result = QApplication::exec();
        vistrel::SetBeforeEarlyExit(nullptr);  // the window saves as it goes
    }
    return result;
}
