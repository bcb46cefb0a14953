// What must be done when the program ends before its window could do it: the
// display went away (our X11 handler, or Qt's own connection ending the
// program with exit()). Saving the settings needs no display. Runs at most
// once; an empty function clears it.
#pragma once

#include <functional>

namespace vistrel {

void SetBeforeEarlyExit(std::function<void()> work);
void RunBeforeEarlyExit();

}  // namespace vistrel
