// Draws the About dialog on a dark palette into a PNG, for the README:
//   about_dark_shot OUT.png   (QT_SCALE_FACTOR=2 for a 200 % picture)
#include <QApplication>
#include <QPixmap>

#include <cstdio>

#include "about/about.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: about_dark_shot OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x34));
    dark.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x54));
    dark.setColor(QPalette::Dark, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    dark.setColor(QPalette::LinkVisited, QColor(0xc3, 0x9b, 0xff));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xd6));
    dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    QApplication::setPalette(dark);
    vistrel::TAboutForm about(nullptr);
    about.show();
    QApplication::processEvents();
    return about.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
