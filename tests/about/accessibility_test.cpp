// Every control of both windows tells a screen reader its name and what it is for.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSettings>
#include <QTemporaryDir>

#include "about/about.h"
#include "mag/form1.h"
#include "tests/mag/fake_screen.h"

namespace vistrel {
namespace {

void ExpectDescribed(QWidget* window) {
    std::vector<QWidget*> widgets = {window};
    for (QWidget* w : window->findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets) {
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own parts
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << w->objectName().toStdString();
    }
}

TEST(Accessibility, MainWindow) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    testing::FakeScreen screen;
    testing::FakeClipboard clipboard;
    auto store = CreateSettingsStore();
    TForm1 form(screen, *store, clipboard);
    ExpectDescribed(&form);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.rbx1_5)->text(QAccessible::Name),
              "Zoom x1.5");
}

TEST(Accessibility, AboutDialog) {
    TAboutForm about(nullptr);
    ExpectDescribed(&about);
}

}  // namespace
}  // namespace vistrel
