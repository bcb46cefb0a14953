// Which store this system keeps the settings in.
#include <QtGlobal>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "settings/fallback_store.h"
#include "settings/ini_file_store.h"
#include "settings/screen_cast_token.h"
#include "settings/settings_store.h"
#ifdef Q_OS_WIN
#include "settings/registry_store.h"
#endif

namespace vistrel {

std::unique_ptr<SettingsStore> CreateSettingsStore() {
#ifdef Q_OS_WIN
    // The user's own key, which a user without administrator rights can write;
    // an older installation's values are read from the machine's key until then.
    const std::wstring key = L"SOFTWARE\\Orbanite\\Tavorix";
    return std::make_unique<FallbackStore>(
        std::make_unique<RegistryStore>(RegistryStore::Root::CurrentUser, key),
        std::make_unique<RegistryStore>(RegistryStore::Root::LocalMachine, key));
#else
    return std::make_unique<IniFileStore>();
#endif
}

void ReportNotSaved(const std::string& where, const std::string& reason) {
    std::fprintf(stderr, "tavorix: the settings were not saved to %s: %s\n", where.c_str(),
                 reason.c_str());
}

std::string LoadScreenCastToken() {
    return ReadIniFileValue("ScreenCast", "RestoreToken");
}

bool SaveScreenCastToken(const std::string& token) {
    for (char c : token)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("-_.:", c)) {
            ReportNotSaved(SettingsFilePath(), "the restore token is no plain text");
            return false;
        }
    return WriteIniFileValue("ScreenCast", "RestoreToken", token);
}

}  // namespace vistrel
