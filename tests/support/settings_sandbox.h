// The program's settings store for the test's own use, empty at the start: an
// INI file in a temporary folder, or on Windows the program's registry keys.
// Both take the settings as the lines of an INI file's [General] section
// (WriteGeneral) and give back the user's values as text (Stored).
#pragma once

#ifdef _WIN32
#include "tests/support/registry_sandbox.h"
#else
#include "tests/support/ini_file_sandbox.h"
#endif

namespace vistrel::testing {

#ifdef _WIN32
using SettingsSandbox = RegistrySandbox;
#else
using SettingsSandbox = IniFileSandbox;
#endif

}  // namespace vistrel::testing
