// A value of its own section in the settings file, beside the eight of the
// window (the screen-cast portal's restore token): read and replaced as they
// are, all or nothing, every other line kept.
#pragma once

#include <string>

namespace vistrel {

// Empty when the file, the section or the key is not there or cannot be read.
std::string ReadSettingsValue(const std::string& section, const std::string& key);
// False (and one line on standard error) when it could not be stored. A value
// must be plain text: letters, digits and "-_.:" only.
bool WriteSettingsValue(const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace vistrel
