// How tests wait. A test waits for the condition it needs, with a generous limit,
// and says what never came; it never sleeps for a fixed time. The one exception
// is a test that checks that nothing happens ("any other key: nothing"): it
// watches for a bounded time, through WatchThatNothingHappens, so that every such
// watch can be found and read. This file is the only place in the tests that
// paces itself by the clock.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vistrel::testing {

using namespace std::chrono_literals;

// How long a wait may take before it counts as "never came": long enough for a
// 2-core machine under load, short enough that a real fault ends the test.
inline constexpr std::chrono::milliseconds kPatience = 30s;

// How often a condition is asked again while waiting.
inline constexpr std::chrono::milliseconds kPollInterval = 10ms;

// Asks `condition` until it holds or `limit` has passed; true if it held.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = kPatience) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// A failed wait's message: what never came, and how long it was waited for.
inline std::string NeverCame(const std::string& what, std::chrono::milliseconds limit = kPatience) {
    return "never came within " + std::to_string(limit.count()) + " ms: " + what;
}

// Watches for `watch` whether `happened` becomes true; true if it never did.
// For the tests whose point is that an input changes nothing.
inline bool WatchThatNothingHappens(std::chrono::milliseconds watch,
                                    const std::function<bool()>& happened) {
    const auto end = std::chrono::steady_clock::now() + watch;
    while (std::chrono::steady_clock::now() < end) {
        if (happened()) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return !happened();
}

}  // namespace vistrel::testing
