// Vistrel: a screen magnifier.
#include <QApplication>

#include "clipboard.h"
#include "form1.h"
#include "registry_store.h"
#include "screen_services.h"

int main(int argc, char** argv) {
    // The view shows screen pixels one to one: no toolkit scaling.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vistrel"));

    auto screen = vistrel::CreateScreenServices();
    auto store = vistrel::CreateSettingsStore();
    auto clipboard = vistrel::CreateClipboardService();
    int result = 0;
    {
        vistrel::TForm1 form(*screen, *store, *clipboard);
        form.show();
        result = QApplication::exec();
    }
    return result;
}
