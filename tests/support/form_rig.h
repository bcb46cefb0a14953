// A main window over fake services and a settings sandbox, for widget tests.
#pragma once

#include <memory>

#include "mag/form1.h"
#include "tests/support/fake_services.h"
#include "tests/support/settings_sandbox.h"

namespace vistrel::testing {

struct FormRig {
    SettingsSandbox settings;
    std::unique_ptr<RegistryStore> store = CreateSettingsStore();
    FakeScreen screen;
    FakeClipboard clipboard;
    FakeStacking stacking;

    FormServices Services() { return {screen, *store, clipboard, stacking}; }
    std::unique_ptr<TForm1> Make() { return std::make_unique<TForm1>(Services()); }
};

}  // namespace vistrel::testing
