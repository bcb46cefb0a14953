// Where the program keeps its settings file below a configuration folder
// ($XDG_CONFIG_HOME, or the folder QSettings' user scope points at).
#pragma once

#include <string>

namespace vistrel::testing {

inline std::string SettingsFileIn(const std::string& configHome) {
    return configHome + "/Orbanite/Tavorix.ini";
}

}  // namespace vistrel::testing
