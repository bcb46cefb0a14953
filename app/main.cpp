// Vistrel: a screen magnifier.
#include <QApplication>
#include <QIcon>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/registry_store.h"
#include "mag/mag.h"
#include "platform/clipboard.h"
#include "platform/screen_services.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // The program allocates large, short-lived pictures (captures, views, copies)
    // all day. Serve them from their own mappings, returned to the system when
    // freed, so that they do not leave holes in the heap that keep it large.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // The view shows screen pixels one to one: no toolkit scaling.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Vistrel"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    auto screen = vistrel::CreateScreenServices();
    auto store = vistrel::CreateSettingsStore();
    auto clipboard = vistrel::CreateClipboardService();
    auto stacking = vistrel::CreateWindowStacking();
    int result = 0;
    {
        vistrel::TForm1 form({*screen, *store, *clipboard, *stacking});
        form.show();
        result = QApplication::exec();
    }
    return result;
}
