// Where the program keeps its settings file below a configuration folder
// ($XDG_CONFIG_HOME, or the folder QSettings' user scope points at).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings_place.h"

namespace vistrel::testing {

inline std::string SettingsFileIn(const std::string& configHome) {
    return configHome + "/" + kSettingsFile;
}

// Makes `configHome`'s settings file hold `text`, its folder made first.
inline void WriteSettingsIn(const std::filesystem::path& configHome, const std::string& text) {
    std::filesystem::create_directories(configHome / kSettingsFolder);
    std::ofstream(SettingsFileIn(configHome.string())) << text;
}

}  // namespace vistrel::testing
