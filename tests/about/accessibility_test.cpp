// Every control of both windows tells a screen reader its name and what it is for.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSettings>
#include <QTemporaryDir>

#include "about/about.h"
#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

void ExpectDescribed(QWidget* window) {
    std::vector<QWidget*> widgets = {window};
    for (QWidget* w : window->findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets) {
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own parts
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << w->objectName().toStdString();
        // A part its parent does not show to readers (a read-out's painted
        // inside) is never heard.
        if (w != window)
            if (QAccessibleInterface* p = QAccessible::queryAccessibleInterface(w->parentWidget());
                p && p->indexOfChild(a) < 0)
                continue;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << w->objectName().toStdString();
    }
}

TEST(Accessibility, MainWindow) {
    testing::FormRig rig;
    MagnifierWindow form(rig.Services());
    ExpectDescribed(&form);
    for (const ZoomEntry& z : kZoomTable) {
        QAccessibleInterface* a =
            QAccessible::queryAccessibleInterface(form.Controls().ZoomButtonFor(z.code));
        EXPECT_EQ(a->text(QAccessible::Name),
                  "Zoom " + QString::fromUtf8(z.caption.data(), z.caption.size()));
    }
}

TEST(Accessibility, AboutDialog) {
    AboutDialog about(nullptr);
    ExpectDescribed(&about);
}

}  // namespace
}  // namespace vistrel
