// The window over registry keys that hold what the program never writes (Windows):
// it always starts, and a value of another kind than text is named in the error
// box, from the user's key or an older installation's.
#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include <string>

#include "mag/magnifier_window.h"
#include "settings/stored_values.h"
#include "tests/support/form_rig.h"
#include "tests/support/modal_watch.h"

namespace vistrel {
namespace {

using Key = testing::RegistrySandbox::Key;

TEST(RegistryFaults, TheWindowStartsWhateverTheKeysHold) {
    const struct {
        const char* what;
        Key key;
        const char* text;          // values as text
        const wchar_t* dwordName;  // and one REG_DWORD, or none
        const char* box;           // the error box's text; nullptr: none
    } cases[] = {
        {"numbers out of range", Key::User, "Magnification=9999\nWidth=-5\nHeight=99999999999\n",
         nullptr, nullptr},
        {"a number as a REG_DWORD", Key::User, "Cursor=1\nMagnification=12\n", L"Left",
         "Invalid data type for 'Left'."},
        {"in the older machine's key", Key::Machine, "Magnification=24\n", L"Width",
         "Invalid data type for 'Width'."},
    };
    for (const auto& c : cases) {
        testing::FormRig rig;
        ASSERT_TRUE(rig.settings.Valid());
        rig.settings.WriteGeneral(c.text, c.key);
        if (c.dwordName) {
            const DWORD five = 5;
            ASSERT_EQ(::RegSetKeyValueW(testing::RegistrySandbox::Root(c.key),
                                        testing::RegistrySandbox::kSubKey, c.dwordName, REG_DWORD,
                                        &five, sizeof five),
                      ERROR_SUCCESS)
                << c.what;
        }
        QString reported;
        testing::ModalCounter counter;  // closes each box as it opens
        counter.look = [&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) reported = box->text();
        };
        MagnifierWindow form(rig.Services());
        EXPECT_EQ(reported.toStdString(), c.box ? c.box : "") << c.what;
        EXPECT_EQ(counter.opened, c.box ? 1 : 0) << c.what;
        EXPECT_TRUE(IsZoomCode(form.State().zoomCode)) << c.what;
        EXPECT_GE(form.WindowOuterSize().width(), 150) << c.what;
        form.show();
        QElapsedTimer clock;
        clock.start();
        while (form.Controls().colourReadout->text().isEmpty() && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(form.Controls().colourReadout->text().isEmpty()) << c.what << ": no passes";
    }
}

}  // namespace
}  // namespace vistrel
