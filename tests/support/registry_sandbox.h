// The program's registry keys for the test's own use (Windows): the user's key
// and the older machine-wide key are deleted when the sandbox starts and again
// when it ends. Under wine these are the keys of the build folder's own wine
// prefix; on a real Windows they are the user's, so run the tests as a user
// whose magnifier settings may go.
//
// Test programs that ctest runs side by side share one registry (one wine
// prefix, or one Windows user), so a sandbox holds a named mutex for its life:
// only one sandbox at a time, in any process, owns the keys. The others wait
// their turn, each for a few of the sandboxes before it; one that never gets
// the keys says so and is not Valid.
#pragma once

#include <windows.h>

#include <QSettings>
#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <map>
#include <string>

#include "tests/support/wait.h"

namespace vistrel::testing {

class RegistrySandbox {
  public:
    enum class Key { User, Machine };

    RegistrySandbox() : lock_(::CreateMutexW(nullptr, FALSE, L"Local\\VistrelSettingsSandbox")) {
        if (lock_) {
            // A process that died holding the keys abandons the mutex: ours then.
            const DWORD waited = ::WaitForSingleObject(lock_, static_cast<DWORD>(kTurn.count()));
            owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
            if (!owned_)
                std::fprintf(
                    stderr, "%s\n",
                    NeverCame("the registry keys, held by another sandbox", kTurn).c_str());
        }
        cleared_ = owned_ && Clear();
    }
    ~RegistrySandbox() {
        if (owned_) {
            Clear();
            ::ReleaseMutex(lock_);
        }
        if (lock_) ::CloseHandle(lock_);
    }
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;
    bool Valid() const { return cleared_; }

    // Both keys gone, as on a machine the program never ran on.
    bool Clear() const {
        bool gone = true;
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            const LSTATUS status = ::RegDeleteTreeW(root, kSubKey);
            gone = gone && (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND);
        }
        return gone;
    }

    // The key holds the values of an INI file's [General] section with these
    // lines and nothing else, as a settings file of them would. Each value has
    // the registry type QSettings gives its kind: text is a REG_SZ, a list
    // ("1, 2") a REG_MULTI_SZ.
    void WriteGeneral(const std::string& lines, Key key = Key::User) const {
        ::RegDeleteTreeW(Root(key), kSubKey);
        QTemporaryFile ini;
        if (!ini.open()) return;
        ini.write(QByteArray::fromStdString("[General]\n" + lines));
        ini.close();
        const QSettings parsed(ini.fileName(), QSettings::IniFormat);
        QSettings registry(Path(key), QSettings::NativeFormat);
        for (const QString& name : parsed.childKeys()) registry.setValue(name, parsed.value(name));
    }

    // The key's values as text, as a fresh reader sees them.
    std::map<std::string, std::string> Stored(Key key = Key::User) const {
        const QSettings registry(Path(key), QSettings::NativeFormat);
        std::map<std::string, std::string> values;
        for (const QString& name : registry.childKeys())
            values[name.toStdString()] = registry.value(name).toString().toStdString();
        return values;
    }

    static HKEY Root(Key key) { return key == Key::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }
    // The key in QSettings' form, for writing values of other kinds.
    static QString Path(Key key) {
        return QString::fromWCharArray(key == Key::User ? L"HKEY_CURRENT_USER\\"
                                                        : L"HKEY_LOCAL_MACHINE\\") +
               QString::fromWCharArray(kSubKey);
    }
    static constexpr const wchar_t* kSubKey = L"SOFTWARE\\Orbanite\\Tavorix";

  private:
    // Test programs started side by side queue for the keys.
    static constexpr std::chrono::milliseconds kTurn = 4 * kPatience;
    HANDLE lock_;
    bool owned_ = false;
    bool cleared_ = false;
};

}  // namespace vistrel::testing
