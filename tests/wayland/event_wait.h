// The waits of tests/support/wait.h with Qt's event loop kept running: the
// portal's D-Bus replies and signals, and the screen-cast backend's change
// reports, reach a test only through it.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <functional>

#include "tests/support/wait.h"

namespace vistrel::wayland {

using namespace std::chrono_literals;
using testing::kPatience;
using testing::NeverCame;

// `condition`, asked after the events that came are handled.
inline std::function<bool()> AfterEvents(const std::function<bool()>& condition) {
    return [&condition] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return condition();
    };
}

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = kPatience) {
    return testing::WaitFor(AfterEvents(condition), limit);
}

inline bool WatchThatNothingHappens(std::chrono::milliseconds watch,
                                    const std::function<bool()>& happened) {
    return testing::WatchThatNothingHappens(watch, AfterEvents(happened));
}

// How long a count must stay the same for the streams to count as still:
// several of a stream's frame periods, and of a pass.
inline constexpr std::chrono::milliseconds kStillness{300};

// Waits until `count` (buffers taken so far, say) stays the same for
// kStillness: whatever was under way has come in.
inline bool AwaitStillness(const std::function<std::uint64_t()>& count) {
    return WaitFor([&] {
        const std::uint64_t before = count();
        return WatchThatNothingHappens(kStillness, [&] { return count() != before; });
    });
}

}  // namespace vistrel::wayland
