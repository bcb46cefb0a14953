// The screen-cast portal's restore token: kept in the settings file beside the
// window's values (its own section), so that a later start is not asked again
// which monitors to share.
#pragma once

#include <string>

namespace vistrel {

// Empty when none is stored or the file cannot be read.
std::string LoadScreenCastToken();
// False (and one line on standard error) when it could not be stored. A token
// must be plain text: letters, digits and "-_.:" only.
bool SaveScreenCastToken(const std::string& token);

}  // namespace vistrel
