// Where the settings are read and written when the user's key is new: the
// values of an older, shared key are read until the user's own key exists, and
// writing goes to the user's key only.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "settings/fallback_store.h"

namespace vistrel {
namespace {

// A key in memory; `exists` says whether it is there yet, `writable` whether it
// may be made.
struct MemoryKey final : public SettingsStore {
    std::map<std::string, std::string> values;
    bool exists = false, writable = true;
    int opens = 0;
    bool Open(Access access) override {
        ++opens;
        if (access == Access::Write && writable) exists = true;
        return exists;
    }
    std::string Read(const std::string& name) override {
        auto it = values.find(name);
        return it == values.end() ? "" : it->second;
    }
    void Write(const std::string& name, const std::string& value) override { values[name] = value; }
    void Close() override {}
};

struct Keys {
    MemoryKey* user;
    MemoryKey* machine;
    FallbackStore store;
    Keys(std::unique_ptr<MemoryKey> u, std::unique_ptr<MemoryKey> m)
        : user(u.get()), machine(m.get()), store(std::move(u), std::move(m)) {}
};

Keys Make(bool userExists, bool machineExists) {
    auto user = std::make_unique<MemoryKey>();
    auto machine = std::make_unique<MemoryKey>();
    user->exists = userExists;
    machine->exists = machineExists;
    user->values["Magnification"] = userExists ? "24" : "";
    machine->values["Magnification"] = "12";
    return Keys(std::move(user), std::move(machine));
}

TEST(FallbackStore, WhereALoadReads) {
    const struct {
        bool userExists, machineExists;
        bool opens;
        const char* magnification;
    } cases[] = {
        {true, true, true, "24"},  // the user's own key wins
        {true, false, true, "24"},
        {false, true, true, "12"},  // an older installation's values
        {false, false, false, ""},  // nothing stored anywhere
    };
    for (const auto& c : cases) {
        Keys k = Make(c.userExists, c.machineExists);
        ASSERT_EQ(k.store.Open(SettingsStore::Access::Read), c.opens)
            << c.userExists << c.machineExists;
        if (c.opens) {
            EXPECT_EQ(k.store.Read("Magnification"), c.magnification);
        }
        k.store.Close();
    }
}

TEST(FallbackStore, ASaveWritesTheUsersKeyOnlyAndTheNextLoadReadsIt) {
    Keys k = Make(false, true);
    ASSERT_TRUE(k.store.Open(SettingsStore::Access::Write));
    k.store.Write("Magnification", "30");
    k.store.Close();
    EXPECT_EQ(k.user->values["Magnification"], "30");
    EXPECT_EQ(k.machine->values["Magnification"], "12") << "the shared key is never written";
    ASSERT_TRUE(k.store.Open(SettingsStore::Access::Read));
    EXPECT_EQ(k.store.Read("Magnification"), "30");
}

TEST(FallbackStore, AUserKeyThatCannotBeMadeWritesNothingAnywhere) {
    Keys k = Make(false, true);
    k.user->writable = false;
    EXPECT_FALSE(k.store.Open(SettingsStore::Access::Write));
    EXPECT_EQ(k.machine->opens, 0) << "the shared key is not even opened for a save";
}

}  // namespace
}  // namespace vistrel
