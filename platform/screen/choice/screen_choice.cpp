#include "platform/screen/choice/screen_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// kScreenBackends: the table's rows that this build has, in its order.
#include "platform/screen/choice/screen_table.h"

namespace vistrel {

namespace {

// VISTREL_SCREEN's value, or empty for the automatic choice; a name this build
// does not know is said once on standard error and left to the automatic choice.
std::string ForcedBackend() {
    const char* forced = std::getenv("VISTREL_SCREEN");
    const std::string choice = forced ? forced : "";
    if (choice.empty()) return choice;
    std::string names;
    for (const ScreenBackend* backend : kScreenBackends) {
        if (choice == backend->name) return choice;
        names += names.empty() ? "" : ", ";
        names += backend->name;
    }
    std::fprintf(stderr,
                 "tavorix: VISTREL_SCREEN=%s names no screen backend (%s); choosing one as "
                 "usual\n",
                 choice.c_str(), names.c_str());
    return {};
}

}  // namespace

std::unique_ptr<ScreenServices> CreateScreenServices(const ScreenOptions& options) {
    std::string choice = ForcedBackend();
    const ScreenBackend* failed = nullptr;
    std::string whyNot;
    for (const ScreenBackend* backend : kScreenBackends) {
        const bool chosen = choice.empty() ? backend->availableHere() : choice == backend->name;
        if (!chosen) continue;
        if (failed)
            std::fprintf(stderr, "tavorix: %s screen access failed (%s); using %s\n", failed->name,
                         whyNot.c_str(), backend->name);
        whyNot.clear();
        if (auto screen = backend->makeOne(options, &whyNot)) return screen;
        failed = backend;
        choice.clear();  // the automatic choice goes on below the row that failed
    }
    std::fprintf(stderr, "tavorix: %s screen access failed (%s); no other backend\n",
                 failed ? failed->name : "every", whyNot.c_str());
    return nullptr;
}

}  // namespace vistrel
