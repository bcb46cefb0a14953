// The stored values in the registry, as the Windows program keeps them: the
// user's key HKEY_CURRENT_USER\SOFTWARE\Orbanite\Tavorix, an older installation's
// HKEY_LOCAL_MACHINE key read until the first save, and values of another kind
// than text that another program or a user with regedit may have left there.
#include <gtest/gtest.h>
#include <windows.h>

#include <QSettings>
#include <QStringList>

#include <array>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "settings/settings_store.h"
#include "settings/stored_values.h"
#include "tests/support/registry_sandbox.h"

namespace vistrel {
namespace {

using Key = testing::RegistrySandbox::Key;
constexpr DWORD kText = REG_SZ;

// The registry type of a value, or REG_NONE when it is missing.
DWORD TypeOf(Key key, const wchar_t* name) {
    DWORD type = REG_NONE;
    const LSTATUS status =
        ::RegGetValueW(testing::RegistrySandbox::Root(key), testing::RegistrySandbox::kSubKey, name,
                       RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr);
    return status == ERROR_SUCCESS ? type : REG_NONE;
}

bool WriteRaw(Key key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    return ::RegSetKeyValueW(testing::RegistrySandbox::Root(key), testing::RegistrySandbox::kSubKey,
                             name, type, data, size) == ERROR_SUCCESS;
}

class RegistrySettings : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(sandbox_.Valid()); }
    StoredValues Load() {
        StoredValues s;
        ReadStoredValues(*store_, s);
        return s;
    }

    testing::RegistrySandbox sandbox_;
    std::unique_ptr<SettingsStore> store_ = CreateSettingsStore();
};

TEST_F(RegistrySettings, TheEightValuesRoundTripAsTextThroughTheUsersKey) {
    const struct {
        const char* what;
        std::array<int, 8> values;  // in the table's order: OnTop .. Magnification
    } cases[] = {
        {"boxes ticked, a window left of the primary", {1, 1, 1, -300, 20, 700, 500, 18}},
        {"boxes unticked, the widest numbers", {0, 0, 0, INT_MIN, INT_MAX, 0, -1, 32}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sandbox_.Clear());
        StoredValues s;
        s.values = c.values;
        WriteStoredValues(*store_, s);
        std::map<std::string, std::string> expected;
        for (std::size_t i = 0; i < kStoredValueTable.size(); ++i) {
            const std::string name = kStoredValueTable[i].name;
            expected[name] = std::to_string(c.values[i]);
            EXPECT_EQ(TypeOf(Key::User, std::wstring(name.begin(), name.end()).c_str()), kText)
                << c.what << ": " << name;
        }
        EXPECT_EQ(sandbox_.Stored(Key::User), expected) << c.what;
        EXPECT_TRUE(sandbox_.Stored(Key::Machine).empty()) << c.what << ": the machine's key";
        EXPECT_EQ(Load().values, s.values) << c.what;
        // A second program reads them the same: nothing was kept in this store only.
        StoredValues fresh;
        ReadStoredValues(*CreateSettingsStore(), fresh);
        EXPECT_EQ(fresh.values, s.values) << c.what;
    }
}

TEST_F(RegistrySettings, AnOlderMachineKeyIsReadUntilTheFirstSaveThenTheUsersKey) {
    sandbox_.WriteGeneral("OnTop=1\nLeft=40\nMagnification=12\n", Key::Machine);
    StoredValues first = Load();
    EXPECT_EQ(first[kOnTop], 1);
    EXPECT_EQ(first[kLeft], 40);
    EXPECT_EQ(first[kMagnification], 12);
    EXPECT_TRUE(sandbox_.Stored(Key::User).empty()) << "a load writes nothing";

    first[kMagnification] = 24;
    WriteStoredValues(*store_, first);
    const std::map<std::string, std::string> machineBefore = {
        {"OnTop", "1"}, {"Left", "40"}, {"Magnification", "12"}};
    EXPECT_EQ(sandbox_.Stored(Key::Machine), machineBefore) << "the machine's key is never written";
    const auto user = sandbox_.Stored(Key::User);
    EXPECT_EQ(user.size(), 8u);
    EXPECT_EQ(user.at("OnTop"), "1") << "the older key's values move to the user's";
    EXPECT_EQ(user.at("Left"), "40");
    EXPECT_EQ(user.at("Magnification"), "24");

    // From now on the machine's key is not read, whatever it holds.
    sandbox_.WriteGeneral("Magnification=30\nCursor=1\n", Key::Machine);
    const StoredValues later = Load();
    EXPECT_EQ(later[kMagnification], 24);
    EXPECT_EQ(later[kCursor], 0);
}

TEST_F(RegistrySettings, ValuesOfAnotherKindAreReportedByName) {
    const DWORD dword = 5;
    const struct {
        const char* name;
        std::function<bool()> write;  // into the user's key, or the machine's alone
    } cases[] = {
        {"Left", [&] { return WriteRaw(Key::User, L"Left", REG_DWORD, &dword, sizeof dword); }},
        {"Magnification",  // an older installation's key is checked the same way
         [&] { return WriteRaw(Key::Machine, L"Magnification", REG_DWORD, &dword, sizeof dword); }},
        {"Height",
         [] {
             QSettings(testing::RegistrySandbox::Path(Key::User), QSettings::NativeFormat)
                 .setValue("Height", qint64(429));  // a REG_QWORD
             return TypeOf(Key::User, L"Height") == REG_QWORD;
         }},
        {"Width",
         [] {
             QSettings(testing::RegistrySandbox::Path(Key::User), QSettings::NativeFormat)
                 .setValue("Width", QStringList{"544", "429"});  // a REG_MULTI_SZ
             return TypeOf(Key::User, L"Width") == REG_MULTI_SZ;
         }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sandbox_.Clear());
        ASSERT_TRUE(c.write()) << c.name;
        StoredValues s;
        try {
            ReadStoredValues(*store_, s);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const StoreError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + c.name + "'");
        }
    }
}

// Every registry type under one name, read as the registry's rules for strings
// say: a REG_SZ or REG_EXPAND_SZ is its text up to the first NUL, not expanded;
// data of no bytes is empty text whatever the type; any other type is no string.
TEST_F(RegistrySettings, EachRegistryTypeIsReadByTheRulesForStrings) {
    constexpr const char* kInvalid = nullptr;    // "Invalid data type for 'Left'"
    auto utf16 = [](const std::wstring& text) {  // the units as they lie in memory
        std::string bytes;
        for (wchar_t unit : text) {
            bytes += char(unit & 0xff);
            bytes += char(unit >> 8);
        }
        return bytes;
    };
    const std::string twelve = utf16(std::wstring(L"12\0", 3));
    const struct {
        DWORD type;
        std::string data;
        const char* text;  // what the store reads, or kInvalid
    } cases[] = {
        {REG_NONE, twelve, kInvalid},
        {REG_SZ, twelve, "12"},
        {REG_SZ,
         utf16(std::wstring(L"12\0"
                            L"99\0",
                            6)),
         "12"},                               // up to the first NUL
        {REG_SZ, utf16(L"-300"), "-300"},     // no NUL stored
        {REG_SZ, utf16(L"40") + '\0', "40"},  // an odd number of bytes
        {REG_EXPAND_SZ, utf16(std::wstring(L"%SystemRoot%\0", 13)), "%SystemRoot%"},
        {REG_BINARY, twelve, kInvalid},
        {REG_DWORD, std::string("\x0c\0\0\0", 4), kInvalid},
        {REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\x0c", 4), kInvalid},
        {REG_LINK, utf16(L"\\Registry\\Machine"), kInvalid},
        {REG_MULTI_SZ,
         utf16(std::wstring(L"544\0"
                            L"429\0\0",
                            9)),
         kInvalid},
        {REG_RESOURCE_LIST, std::string(16, '\x01'), kInvalid},
        {REG_FULL_RESOURCE_DESCRIPTOR, std::string(16, '\x01'), kInvalid},
        {REG_RESOURCE_REQUIREMENTS_LIST, std::string(16, '\x01'), kInvalid},
        {REG_QWORD, std::string("\x0c\0\0\0\0\0\0\0", 8), kInvalid},
        {0x1234, twelve, kInvalid},  // a type Windows gives no name
    };
    const auto check = [&](DWORD type, const std::string& data, const char* expected) {
        const std::string what =
            "type " + std::to_string(type) + ", " + std::to_string(data.size()) + " bytes";
        ASSERT_TRUE(sandbox_.Clear()) << what;
        // Another value beside it, so that the key is not one without values.
        ASSERT_TRUE(WriteRaw(Key::User, L"Cursor", REG_SZ, L"1", 4)) << what;
        ASSERT_TRUE(WriteRaw(Key::User, L"Left", type, data.data(), DWORD(data.size()))) << what;
        // As the registry keeps it (RegGetValueW would count a NUL it adds).
        HKEY key = nullptr;
        ASSERT_EQ(::RegOpenKeyExW(testing::RegistrySandbox::Root(Key::User),
                                  testing::RegistrySandbox::kSubKey, 0, KEY_QUERY_VALUE, &key),
                  ERROR_SUCCESS);
        DWORD stored = REG_NONE;
        DWORD size = 0;
        const LSTATUS status = ::RegQueryValueExW(key, L"Left", nullptr, &stored, nullptr, &size);
        ::RegCloseKey(key);
        ASSERT_EQ(status, ERROR_SUCCESS) << what;
        ASSERT_EQ(stored, type) << what << ": the registry keeps the type as written";
        // Wine counts a NUL it would add to a string stored without one.
        if ((type != REG_SZ && type != REG_EXPAND_SZ) || data.empty()) {
            ASSERT_EQ(size, data.size()) << what;
        }
        ASSERT_TRUE(store_->Open(SettingsStore::Access::Read)) << what;
        try {
            const std::string text = store_->Read("Left");
            EXPECT_NE(expected, kInvalid) << what << ": read as \"" << text << "\"";
            if (expected) {
                EXPECT_EQ(text, expected) << what;
            }
        } catch (const StoreError& e) {
            EXPECT_EQ(expected, kInvalid) << what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()), "Invalid data type for 'Left'") << what;
        }
        store_->Close();
    };
    for (const auto& c : cases) {
        check(c.type, c.data, c.text);
        check(c.type, "", "");  // no bytes: empty text, of any type
    }
}

// A value of no bytes is as good as a missing one: the default stays, and the
// values after it are read.
TEST_F(RegistrySettings, AValueOfNoBytesKeepsTheDefault) {
    sandbox_.WriteGeneral("Left=40\nMagnification=12\n");
    ASSERT_TRUE(WriteRaw(Key::User, L"Top", REG_DWORD, nullptr, 0));
    ASSERT_TRUE(WriteRaw(Key::User, L"Width", REG_MULTI_SZ, nullptr, 0));
    StoredValues s;
    EXPECT_NO_THROW(ReadStoredValues(*store_, s));
    EXPECT_EQ(s[kLeft], 40);
    EXPECT_EQ(s[kTop], DefaultValue(kTop));
    EXPECT_EQ(s[kWidth], DefaultValue(kWidth));
    EXPECT_EQ(s[kMagnification], 12);
}

TEST_F(RegistrySettings, AValueOfAnotherKindStopsTheLoadKeepingWhatCameBefore) {
    sandbox_.WriteGeneral("Cursor=1\nLeft=40\nWidth=700\n");
    const DWORD top = 20;
    ASSERT_TRUE(WriteRaw(Key::User, L"Top", REG_DWORD, &top, sizeof top));
    StoredValues s;
    EXPECT_THROW(ReadStoredValues(*store_, s), StoreError);
    EXPECT_EQ(s[kCursor], 1);
    EXPECT_EQ(s[kLeft], 40);
    EXPECT_EQ(s[kWidth], DefaultValue(kWidth)) << "after the bad value: still the default";

    // The next save replaces it with text, and the load after it is whole.
    s[kTop] = 20;
    WriteStoredValues(*store_, s);
    EXPECT_EQ(TypeOf(Key::User, L"Top"), kText);
    EXPECT_NO_THROW(EXPECT_EQ(Load().values, s.values));
}

}  // namespace
}  // namespace vistrel
