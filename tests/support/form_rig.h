// A main window over fake services and a settings sandbox, for widget tests.
#pragma once

#include <memory>

#include "mag/magnifier_window.h"
#include "tests/support/fake_services.h"
#include "tests/support/settings_sandbox.h"

namespace vistrel::testing {

struct FormRig {
    SettingsSandbox settings;
    std::unique_ptr<SettingsStore> store = CreateSettingsStore();
    FakeScreen screen;
    FakeClipboard clipboard;
    FakeStacking stacking;

    WindowServices Services() { return {screen, *store, clipboard, stacking}; }
    std::unique_ptr<MagnifierWindow> Make() {
        return std::make_unique<MagnifierWindow>(Services());
    }
};

}  // namespace vistrel::testing
