// Where the settings live, named once: the folder and file below the user's
// configuration folder, and the registry key below HKEY_CURRENT_USER (where an
// older installation's values are read from HKEY_LOCAL_MACHINE's).
#pragma once

namespace vistrel {

inline constexpr char kSettingsFolder[] = "Orbanite";
inline constexpr char kSettingsFile[] = "Orbanite/Tavorix.ini";
inline constexpr char kSettingsKey[] = "SOFTWARE\\Orbanite\\Tavorix";

}  // namespace vistrel
