/*
 * Loads and saves the restore token as the RestoreToken value in the settings file's ScreenCast
 * section.
 */
#include "settings/screen_cast_token.h"

#include <cctype>
#include <cstring>

#include "settings/ini_file_store.h"
#include "settings/settings_store.h"

namespace vistrel {

std::string LoadScreenCastToken() {
    return ReadIniFileValue("ScreenCast", "RestoreToken");
}

bool SaveScreenCastToken(const std::string& token) {
    // An empty token passes this loop and reaches WriteIniFileValue unchanged.
    for (char c : token)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("-_.:", c)) {
            ReportNotSaved(SettingsFilePath(), "the restore token is no plain text");
            return false;
        }
    return WriteIniFileValue("ScreenCast", "RestoreToken", token);
}

}  // namespace vistrel
