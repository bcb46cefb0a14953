// Draws the About dialog on a dark palette into a PNG, for the README:
//   about_dark_shot OUT.png   (QT_SCALE_FACTOR=2 for a 200 % picture)
#include <QApplication>
#include <QPixmap>

#include <cstdio>

#include "about/about.h"
#include "tests/support/dark_palette.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: about_dark_shot OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setPalette(vistrel::testing::DarkPalette());
    vistrel::AboutDialog about(nullptr);
    about.show();
    QApplication::processEvents();
    return about.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
