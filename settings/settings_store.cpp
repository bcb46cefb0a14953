// Which store this system keeps the settings in, and how a failed save is said.
#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "settings/fallback_store.h"
#include "settings/ini_file_store.h"
#include "settings/settings_place.h"
#include "settings/settings_store.h"
#ifdef Q_OS_WIN
#include "settings/registry_store.h"
#endif

namespace vistrel {

std::unique_ptr<SettingsStore> CreateSettingsStore() {
#ifdef Q_OS_WIN
    // The user's own key, which a user without administrator rights can write;
    // an older installation's values are read from the machine's key until then.
    const std::wstring key = QString::fromLatin1(kSettingsKey).toStdWString();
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

}  // namespace vistrel
