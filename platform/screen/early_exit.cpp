/*
 * Keeps a single function in a file-level variable; running takes it out before calling it, so it
 * runs at most once.
 */
#include "platform/screen/early_exit.h"

#include <utility>

namespace vistrel {

namespace {
std::function<void()> beforeEarlyExit;
}

void SetBeforeEarlyExit(std::function<void()> work) {
    beforeEarlyExit = std::move(work);
}

void RunBeforeEarlyExit() {
    if (auto work = std::exchange(beforeEarlyExit, nullptr)) work();
}

}  // namespace vistrel
