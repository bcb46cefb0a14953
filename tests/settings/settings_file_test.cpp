// The settings rules against a real store of the test's own: a settings file in
// a temporary folder, on Windows the program's registry keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <fstream>
#include <map>

#include "settings/screen_cast_token.h"
#include "settings/settings_store.h"
#include "settings/stored_values.h"
#include "settings/window_placement.h"
#include "tests/support/settings_sandbox.h"

namespace vistrel {
namespace {

// Each test gets its own sandbox and a store from CreateSettingsStore. The helpers write raw INI
// text into the sandbox, read back what was stored as name-to-text pairs, and load values through
// ReadStoredValues.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp ends the test before its body runs, so no test body runs
        // against a sandbox that could not be set up.
        ASSERT_TRUE(sandbox_.Valid());
        store_ = CreateSettingsStore();
    }
    void Write(const std::string& general) { sandbox_.WriteGeneral(general); }
    std::map<std::string, std::string> Stored() { return sandbox_.Stored(); }
    StoredValues Load() {
        // Loading starts from a default StoredValues, so any name the store lacks or does not load
        // keeps its default. The load tests compare against the defaults for this reason.
        StoredValues s;
        ReadStoredValues(*store_, s);
        return s;
    }

    testing::SettingsSandbox sandbox_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(SettingsFile, LoadCases) {
    const StoredValues defaults;
    // Each case lists only the ids that differ from the defaults. A bad Left drops all five
    // numbers (Left, Top, Width, Height, Magnification) but keeps the flags. A bad Width keeps the
    // Left and Top read before it. A flag reads true for 1 but not for yes, 01 or a leading blank.
    // Empty text leaves the default in place.
    const struct {
        const char* what;
        const char* file;  // nullptr: no file at all
        std::map<StoredValueId, int> changed;
    } cases[] = {
        {"no key at all", nullptr, {}},
        {"only Magnification 12", "Magnification=12\n", {{kMagnification, 12}}},
        {"OnTop yes reads as false", "OnTop=yes\n", {}},
        {"OnTop 1", "OnTop=1\nCursor=1\n", {{kOnTop, 1}, {kCursor, 1}}},
        {"a flag with a leading zero or a blank is false", "OnTop=01\nInterpolate=\" 1\"\n", {}},
        {"empty text leaves a value", "OnTop=\nLeft=\nTop=5\n", {{kTop, 5}}},
        {"bad Left: none of the five numbers, the flags still",
         "Interpolate=1\nLeft=abc\nTop=10\nWidth=600\nHeight=500\nMagnification=12\n",
         {{kInterpolate, 1}}},
        {"bad Width: Left and Top only",
         "Left=10\nTop=20\nWidth=wide\nHeight=500\nMagnification=12\n",
         {{kLeft, 10}, {kTop, 20}}},
        {"out of 32-bit range is a conversion error", "Left=2147483648\nTop=7\n", {}},
        {"signs", "Left=-300\nTop=+100\n", {{kLeft, -300}, {kTop, 100}}},
        {"Magnification 7 loads as it is", "Magnification=7\n", {{kMagnification, 7}}},
    };
    for (const auto& c : cases) {
        // The store is cleared for each case, so a key written by one case cannot carry into the
        // next. With file nullptr, nothing is written at all.
        sandbox_.Clear();
        if (c.file) Write(c.file);
        StoredValues expected = defaults;
        // Example: for "signs", expected is the defaults with Left -300 and Top 100, so Top=+100
        // must parse with its plus sign.
        for (auto [id, v] : c.changed) expected[id] = v;
        EXPECT_EQ(Load().values, expected.values) << c.what;
    }
}

// A wrong-typed value throws StoreError out of ReadStoredValues. The values read before it
// (Cursor, Left) stay in s, and the ones after it keep their defaults.
TEST_F(SettingsFile, ValueOfAnotherTypeStopsTheLoadKeepingWhatCameBefore) {
    Write("Cursor=1\nLeft=40\nTop=1, 2\nWidth=700\n");  // an INI list is no plain string
    StoredValues s;
    try {
        ReadStoredValues(*store_, s);
        // This line is reached only when ReadStoredValues returns normally, which this case counts
        // as a failure.
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'Top'");
    }
    EXPECT_EQ(s[kCursor], 1);
    EXPECT_EQ(s[kLeft], 40);
    EXPECT_EQ(s[kWidth], 544);  // after the bad value: still the default
}

TEST(PositionCheck, OneMonitorAndSeveral) {
    const std::vector<Rect> one = {{0, 0, 1024, 768}};
    // A 1920 x 1080 primary with a 1280 x 1024 monitor to its right, lower down.
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}};
    // A position passes when its top-left lies on some monitor with at least 50 pixels left to
    // that monitor's right and bottom edges, and its right edge (left plus width) lies past the
    // monitor's left edge. Otherwise it becomes 0, 0. Example: on 1024 x 768, Left 974 leaves 1024
    // - 974 = 50 and passes, while 975 resets. Left -543 with width 544 ends at 1, one column on
    // the monitor.
    const struct {
        const char* what;
        const std::vector<Rect>& monitors;
        int left, top, wantLeft, wantTop;
        // This is the designed width; only two cases give their own.
        int width = 544;
    } cases[] = {
        {"Left 974 passes", one, 974, 100, 974, 100},
        {"Left 975 resets", one, 975, 100, 0, 0},
        {"Top 718 passes", one, 100, 718, 100, 718},
        {"Top 719 resets", one, 100, 719, 0, 0},
        {"Top -1 resets", one, 100, -1, 0, 0},
        {"Left -300 passes: no left edge", one, -300, 100, -300, 100},
        {"on the right monitor", two, 2500, 600, 2500, 600},
        {"right monitor's last places", two, 3150, 1174, 3150, 1174},
        {"beyond the right monitor", two, 3151, 600, 0, 0},
        {"above the right monitor, right of the primary", two, 2500, 100, 0, 0},
        {"on the primary below the right one's top", two, 1500, 100, 1500, 100},
        {"extreme values", one, 2147483647, -2147483647 - 1, 0, 0},
        // Wholly left of every monitor: on none.
        {"Left -600, 544 wide: on no monitor", one, -600, 100, 0, 0},
        {"Left -544, 544 wide: its right edge at the left edge", one, -544, 100, 0, 0},
        {"Left -543, 544 wide: one column on the monitor", one, -543, 100, -543, 100},
        {"Left -32768, the window system's farthest", one, -32768, 100, 0, 0},
        {"left of the right monitor, on the primary", two, 1500, 600, 1500, 600, 150},
        {"the widest window from far left", one, -2147483647 - 1, 100, 0, 0, 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckedPosition({c.left, c.top}, c.width, c.monitors),
                  (Point{c.wantLeft, c.wantTop}))
            << c.what;
}

// Each dimension is capped at the desktop's farthest edge over all monitors, here right 3200 and
// bottom 1224. So 2147483647 x 429 becomes 3200 x 429.
TEST(SizeClamp, HugeStoredSizesShrinkToTheDesktop) {
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}};
    const struct {
        int width, height, wantWidth, wantHeight;
    } cases[] = {{2147483647, 429, 3200, 429},
                 {544, 16777216, 544, 1224},
                 {30000, 30000, 3200, 1224},
                 {3200, 1224, 3200, 1224},
                 {-5, 100, -5, 100}};  // the window's minimum takes care of these
    for (const auto& c : cases) {
        // The values are copied because ClampSizeToDesktop changes its arguments in place and the
        // case table is const.
        int width = c.width, height = c.height;
        ClampSizeToDesktop(width, height, two);
        EXPECT_EQ(width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.wantHeight) << c.width << "x" << c.height;
    }
}

// Even values left at their defaults are written: Top 138, Width 544 and Height 429 come from a
// default StoredValues.
TEST_F(SettingsFile, SaveWritesAllEightValuesAsText) {
    StoredValues s;
    s[kOnTop] = 1, s[kInterpolate] = 0, s[kCursor] = 1, s[kMagnification] = 18, s[kLeft] = -300;
    WriteStoredValues(*store_, s);
    const std::map<std::string, std::string> expected = {
        {"OnTop", "1"}, {"Interpolate", "0"}, {"Cursor", "1"},   {"Left", "-300"},
        {"Top", "138"}, {"Width", "544"},     {"Height", "429"}, {"Magnification", "18"}};
    // Stored() returns the raw texts, so this checks the written form, such as Left as "-300", not
    // just the numbers.
    EXPECT_EQ(Stored(), expected);
    // And it reads back the same.
    EXPECT_EQ(Load().values, s.values);
}

// The file's own cases: where it cannot be made, and the screen-cast portal's
// token beside the eight values (the portal is a Linux desktop's).
#ifndef _WIN32
TEST_F(SettingsFile, SaveWhereNoFileCanBeMadeWritesNothingAndReportsNothing) {
    // The folder for the file is taken by a plain file: the key cannot be created.
    std::ofstream((QString::fromStdString(sandbox_.Folder())).toStdString()) << "not a folder";
    // Saving where the store cannot be created neither throws nor leaves a file, and loading
    // afterwards yields exactly the defaults.
    StoredValues s;
    s[kMagnification] = 30;
    EXPECT_NO_THROW(WriteStoredValues(*store_, s));
    EXPECT_FALSE(QFileInfo(QString::fromStdString(sandbox_.File())).exists());
    StoredValues loaded;
    EXPECT_NO_THROW(ReadStoredValues(*store_, loaded));
    EXPECT_EQ(loaded.values, StoredValues().values);
}

TEST_F(SettingsFile, AValueOfItsOwnSectionKeepsTheEight) {
    Write("Magnification=12\nLeft=40\n");
    ASSERT_TRUE(SaveScreenCastToken("a1b2-c3d4"));
    EXPECT_EQ(LoadScreenCastToken(), "a1b2-c3d4");
    EXPECT_EQ(Load()[kMagnification], 12);
    EXPECT_EQ(Load()[kLeft], 40);
    ASSERT_TRUE(SaveScreenCastToken("e5f6"));
    EXPECT_EQ(LoadScreenCastToken(), "e5f6");
    // The token lives in its own section, so writing the eight values back leaves it in place.
    WriteStoredValues(*store_, Load());  // the eight rewritten: the token stays
    EXPECT_EQ(LoadScreenCastToken(), "e5f6");
    // A token containing a line break is refused, and the check after it shows Left still at 40,
    // so the text set no key.
    EXPECT_FALSE(SaveScreenCastToken("a\nLeft=9")) << "only plain text is written";
    EXPECT_EQ(Load()[kLeft], 40);
}
#endif

// Accepts an optional single sign followed by decimal digits only, leading zeros included ("007"
// is 7), within the 32-bit range. Blanks, hex, exponents and trailing letters fail.
TEST(ParseInt32, StrictDecimal) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"0", true, 0},
                 {"-300", true, -300},
                 {"+12", true, 12},
                 {"2147483647", true, 2147483647},
                 {"-2147483648", true, -2147483647 - 1},
                 {"2147483648", false, 0},
                 {"", false, 0},
                 {"-", false, 0},
                 {"+", false, 0},
                 {"+-5", false, 0},
                 {" 5", false, 0},
                 {"5 ", false, 0},
                 {"0x10", false, 0},
                 {"1e3", false, 0},
                 {"12a", false, 0},
                 {"007", true, 7}};
    for (const auto& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(ParseInt32(c.text, v), c.ok) << '"' << c.text << '"';
        // The value is checked only on success; the cases say nothing of what v holds after a
        // failure.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace vistrel
