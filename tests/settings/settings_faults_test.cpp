// StoredValues files that are broken in every way a disk or a user can break them:
// the program always starts, and a failed save never damages the stored file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPoint>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "mag/magnifier_window.h"
#include "settings/settings_store.h"
#include "settings/stored_values.h"
#include "tests/support/form_rig.h"
#include "tests/support/modal_watch.h"
#include "tests/support/small_disk.h"
#include "tests/support/stderr_capture.h"

namespace vistrel {
namespace {

class SettingsFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig_.settings.Valid());
        QDir().mkpath(Folder());
    }
    QString Folder() const { return QString::fromStdString(rig_.settings.Folder()); }
    QString File() const { return QString::fromStdString(rig_.settings.File()); }
    void WriteBytes(const std::string& bytes) { rig_.settings.WriteBytes(bytes); }
    // Every value is either what the file says or its default; never anything else.
    static void ExpectSane(const StoredValues& s) {
        for (int id : {kOnTop, kInterpolate, kCursor})
            EXPECT_TRUE(s.values[id] == 0 || s.values[id] == 1);
    }

    // Old settings in one block of `disk`, a comment filling it nearly up, and the
    // rest of the disk filled, so that the new file with all eight values needs a
    // second block, which is not there. Returns the file's bytes.
    std::string FillLeavingTheFileNoRoom(testing::SmallDisk& disk) {
        const std::size_t block = disk.Free().second;
        const std::string before =
            "; " + std::string(block - 60, 'c') + "\n[General]\nMagnification=12\nLeft=40\n";
        EXPECT_LE(before.size(), block);
        WriteBytes(before);
        std::ofstream(Folder().toStdString() + "/filler")
            << std::string((disk.Free().first - 1) * block, 'f');
        EXPECT_EQ(disk.Free().first, 1u);
        return before;
    }
    // A save that writes nothing and says so as the window's error box would.
    void ExpectSaveRefused(const StoredValues& s, const std::string& what) {
        try {
            WriteStoredValues(*store_, s);
            ADD_FAILURE() << what << ": the save claimed success";
        } catch (const StoreError& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'OnTop'") << what;
        }
    }

    testing::FormRig rig_;
    std::unique_ptr<SettingsStore>& store_ = rig_.store;
};

constexpr char kNulInValue[] =
    "[General]\nLeft=1\0"
    "2\nTop=3\n";

TEST_F(SettingsFaults, BrokenFilesLoadWhatTheyCanAndNeverCrash) {
    std::mt19937 rng(3);
    std::string binary(4096, '\0');
    for (char& c : binary) c = static_cast<char>(rng());
    std::string junk;  // as many short keys as fit below the size limit
    while (junk.size() < (1u << 20) - 64)
        junk.append("J").append(std::to_string(junk.size())).append("=\n");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"garbage text", "this is not\n an [ini file\n=== at all\n\\\\\\"},
        {"binary bytes", binary},
        {"many keys", "[General]\nMagnification=12\n" + junk},
        {"only a section", "[General]\n"},
        {"another section only", "[Other]\nLeft=5\n"},
        {"NUL inside a value", std::string(kNulInValue, sizeof kNulInValue - 1)},
        {"very long value", "[General]\nLeft=" + std::string(100000, '9') + "\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(c.bytes);
        StoredValues s;
        try {
            ReadStoredValues(*store_, s);
        } catch (const StoreError&) {
            // a value of another kind: reported, the load stops there
        }
        ExpectSane(s);
        if (std::string(c.what) == "many keys") {
            EXPECT_EQ(s[kMagnification], 12);
        }
    }
}

TEST_F(SettingsFaults, AFileBeyondOneMegabyteIsNeitherReadNorReplaced) {
    const std::string values = "[General]\nMagnification=12\n";
    const struct {
        const char* what;
        std::string bytes;
        bool read;
    } cases[] = {
        {"1 MiB exactly", values + std::string((1u << 20) - values.size(), '\n'), true},
        {"1 MiB and a byte", values + std::string((1u << 20) - values.size() + 1, '\n'), false},
        {"two million empty lines", std::string(2000000, '\n') + values, false},
    };
    for (const auto& c : cases) {
        WriteBytes(c.bytes);
        testing::StderrCapture err;
        StoredValues s;
        ReadStoredValues(*store_, s);
        EXPECT_EQ(s[kMagnification], c.read ? 12 : 6) << c.what;
        if (c.read) continue;
        const std::string said = err.Text();
        EXPECT_NE(said.find("larger than 1048576 bytes"), std::string::npos) << said;
        ExpectSaveRefused(s, c.what);
        EXPECT_EQ(rig_.settings.ReadBytes(), c.bytes) << c.what << ": the file was changed";
    }
}

TEST_F(SettingsFaults, UnreadableFileLoadsNothing) {
    QDir().mkpath(File());  // a folder where the file should be
    StoredValues s;
    EXPECT_NO_THROW(ReadStoredValues(*store_, s));
    EXPECT_EQ(s.values, StoredValues().values);
    ExpectSaveRefused(s, "a folder at the file's place");
    EXPECT_TRUE(QFileInfo(File()).isDir());
}

TEST_F(SettingsFaults, MissingFolderIsMadeByTheSave) {
    QDir(Folder()).removeRecursively();
    StoredValues s;
    EXPECT_NO_THROW(ReadStoredValues(*store_, s));
    s[kMagnification] = 24;
    WriteStoredValues(*store_, s);
    EXPECT_TRUE(QFileInfo(File()).exists());
    StoredValues back;
    ReadStoredValues(*store_, back);
    EXPECT_EQ(back[kMagnification], 24);
}

TEST_F(SettingsFaults, ValuesOfAnotherKindAreReportedByName) {
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"OnTop", QPoint(1, 2)},
        {"Height", QByteArray("abc")},
        {"Magnification", QStringList{"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        QFile::remove(File());
        {
            QSettings file(File(), QSettings::IniFormat);  // as another program might write it
            file.setValue(QLatin1String(c.key), c.value);
        }
        StoredValues s;
        try {
            ReadStoredValues(*store_, s);
            ADD_FAILURE() << c.key;
        } catch (const StoreError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + c.key + "'");
        }
    }
}

// A disk that fills up during the save: the file size limit makes every write
// beyond a few bytes fail, as a full disk would.
TEST_F(SettingsFaults, FullDiskDuringTheSaveKeepsThePreviousFile) {
    WriteBytes("[General]\nMagnification=12\nLeft=40\n");
    const QByteArray before = [&] {
        QFile f(File());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    StoredValues s;
    s[kMagnification] = 30;
    std::string message;
    try {
        WriteStoredValues(*store_, s);
    } catch (const StoreError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Failed to set data for 'OnTop'");
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the old file is intact";
}

// Things that are no settings file at the settings path: a load takes the
// defaults at once (a FIFO never blocks it), a save replaces nothing and says why
// on standard error, once.
TEST_F(SettingsFaults, NoFileAtTheSettingsPathIsEverReadOrReplaced) {
    const std::string path = File().toStdString();
    const std::string elsewhere = rig_.settings.Home() + "/elsewhere";
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> make;
        mode_t type;  // what must still be at the end of the path afterwards
    } cases[] = {
        {"a FIFO", false, [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, S_IFIFO},
        {"a folder", false, [&] { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, S_IFDIR},
        {"a character device", true,
         [&] { ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 5)), 0); }, S_IFCHR},
        {"a link to a character device", true,
         [&] {
             ASSERT_EQ(::mknod(elsewhere.c_str(), S_IFCHR | 0600, ::makedev(1, 5)), 0);
             ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
         },
         S_IFCHR},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root) continue;  // only root may make device nodes
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(elsewhere);
        c.make();
        StoredValues s;
        EXPECT_NO_THROW(ReadStoredValues(*store_, s)) << c.what;
        EXPECT_EQ(s.values, StoredValues().values) << c.what;
        testing::StderrCapture err;
        s[kMagnification] = 30;
        ExpectSaveRefused(s, c.what);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.what << " was replaced";
        if (c.type == S_IFCHR) {
            EXPECT_EQ(st.st_rdev, ::makedev(1, 5)) << c.what;
        }
        const std::string said = err.Text();
        EXPECT_NE(said.find(path), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find("not a regular file"), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
    }
}

// A dotfile manager's link whose file is still to be made: the first save makes
// it, and the link stays; every later start reads it.
TEST_F(SettingsFaults, ALinkToAFileStillToBeMadeIsSavedThroughAndStaysALink) {
    const std::string dotfiles = rig_.settings.Home() + "/dotfiles";
    ASSERT_TRUE(std::filesystem::create_directory(dotfiles));
    ASSERT_EQ(::symlink("../dotfiles/Tavorix.ini", File().toStdString().c_str()), 0);
    StoredValues s;
    ReadStoredValues(*store_, s);
    EXPECT_EQ(s.values, StoredValues().values);
    s[kMagnification] = 24;
    EXPECT_NO_THROW(WriteStoredValues(*store_, s));
    EXPECT_TRUE(std::filesystem::is_symlink(File().toStdString()));
    EXPECT_TRUE(std::filesystem::is_regular_file(dotfiles + "/Tavorix.ini"));
    StoredValues back;
    ReadStoredValues(*store_, back);
    EXPECT_EQ(back[kMagnification], 24);
}

TEST_F(SettingsFaults, ALinkToARegularFileIsFollowedAndStaysALink) {
    const std::string target = rig_.settings.Home() + "/dotfiles-Tavorix.ini";
    std::ofstream(target) << "[General]\nMagnification=12\n\n[Other]\nKept=yes\n";
    ASSERT_EQ(::symlink(target.c_str(), File().toStdString().c_str()), 0);
    StoredValues s;
    ReadStoredValues(*store_, s);
    EXPECT_EQ(s[kMagnification], 12);
    s[kMagnification] = 24;
    WriteStoredValues(*store_, s);
    EXPECT_TRUE(std::filesystem::is_symlink(File().toStdString()));
    StoredValues back;
    ReadStoredValues(*store_, back);
    EXPECT_EQ(back[kMagnification], 24);
    std::ifstream in(target);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("[Other]\nKept=yes"), std::string::npos) << text;
}

// A real full disk: the settings folder on a small tmpfs, nearly full.
TEST_F(SettingsFaults, AFullDiskKeepsTheStoredFileAndSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    testing::SmallDisk disk(Folder().toStdString(), "12k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.Error();
    const std::string before = FillLeavingTheFileNoRoom(disk);
    StoredValues s;
    ReadStoredValues(*store_, s);
    s[kMagnification] = 24;
    testing::StderrCapture err;
    try {
        WriteStoredValues(*store_, s);
        ADD_FAILURE() << "the save reported success";
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'OnTop'");
    }
    EXPECT_EQ(rig_.settings.ReadBytes(), before) << "the stored file changed";
    EXPECT_NE(err.Text().find("No space left on device"), std::string::npos) << err.Text();
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(Folder().toStdString()))
        ++names;
    EXPECT_EQ(names, 2u) << "a temporary file was left behind";
}

// A user who quits hears of a failed save in the error box before the program
// ends; after a signal nobody is there to answer it.
TEST_F(SettingsFaults, AFailedSaveAtQuitIsShownToAUserNotAfterASignal) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    testing::SmallDisk disk(Folder().toStdString(), "12k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.Error();
    const std::string before = FillLeavingTheFileNoRoom(disk);
    const struct {
        const char* what;
        std::function<void(MagnifierWindow&)> quit;
        const char* box;  // nullptr: none
    } cases[] = {
        {"Esc",
         [](MagnifierWindow& w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
             QApplication::sendEvent(w.focusWidget() ? w.focusWidget() : &w, &esc);
         },
         "Failed to set data for 'OnTop'."},
        {"the close box", [](MagnifierWindow& w) { w.close(); }, "Failed to set data for 'OnTop'."},
        {"a signal", [](MagnifierWindow& w) { w.Quit(MagnifierWindow::QuitCause::Signal); },
         nullptr},
    };
    for (const auto& c : cases) {
        MagnifierWindow form(rig_.Services());
        form.show();
        form.Controls().ZoomButtonFor(24)->setChecked(true);
        bool ended = false;
        const auto connection =
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { ended = true; });
        QString shown;
        bool endedBeforeTheBox = false;
        testing::ModalCounter counter;  // closes each box as it opens
        counter.look = [&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) shown = box->text();
            endedBeforeTheBox = ended;
        };
        QTimer::singleShot(0, &form, [&] { c.quit(form); });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QApplication::exec(), 0) << c.what << ": the program did not end";
        QObject::disconnect(connection);
        EXPECT_EQ(shown.toStdString(), c.box ? c.box : "") << c.what;
        EXPECT_EQ(counter.opened, c.box ? 1 : 0) << c.what;
        EXPECT_FALSE(endedBeforeTheBox) << c.what;
        EXPECT_EQ(rig_.settings.ReadBytes(), before) << c.what << ": the stored file changed";
    }
}

TEST_F(SettingsFaults, TheWindowStartsWhateverTheFileHolds) {
    const struct {
        const char* file;
        bool reports;
        int zoomCode;
    } cases[] = {
        {"\x01\x02garbage\xff", false, 6},
        {"[General]\nMagnification=9999\nWidth=-5\nHeight=99999999999\n", false, 6},
        {"[General]\nCursor=1\nLeft=1, 2\nMagnification=12\n", true, 6},
        {"[General]\nMagnification=24\nWidth=1, 2\n", true, 6},
    };
    for (const auto& c : cases) {
        WriteBytes(c.file);
        QString reported;
        if (c.reports) {
            testing::WhenModalOpens(
                [&](QWidget* w) { reported = qobject_cast<QMessageBox*>(w)->text(); });
        }
        MagnifierWindow form(rig_.Services());
        EXPECT_EQ(!reported.isEmpty(), c.reports) << c.file;
        EXPECT_TRUE(IsZoomCode(form.State().zoomCode));
        EXPECT_EQ(form.State().zoomCode, c.zoomCode) << c.file;
        EXPECT_GE(form.WindowOuterSize().width(), 150);
        form.show();
        // A pass may have run inside the error box's modal run, before the read-outs
        // were emptied; the next ones come with the timers.
        QElapsedTimer clock;
        clock.start();
        while (form.Controls().colourReadout->text().isEmpty() && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(form.Controls().colourReadout->text().isEmpty()) << "the passes run";
    }
}

}  // namespace
}  // namespace vistrel
