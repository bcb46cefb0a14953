// tavorix.exe keeps its eight values in the registry: the user's key, read and
// written; an older machine-wide key read until the first save; a value of the
// wrong type reported in an error box, start-up going on without it.
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

using namespace std::chrono_literals;

using Values = std::map<std::string, std::string>;

class WineRegistry : public WineProgramTest {
  protected:
    // Quits by Esc with the pointer away from the window, and waits for the end;
    // Esc again while the program runs on (a key that came before the window
    // was ready for it, or an end that takes long on a loaded machine: a second
    // Esc changes nothing then).
    void QuitByEscape() {
        x_->MovePointer(100, 100);
        int status = -1;
        testing::WaitFor(
            [&] {
                Key("Escape");
                return (status = AwaitExit()) >= 0;
            },
            kWineStart);
        ASSERT_EQ(status, 0) << (status < 0 ? testing::NeverCame("the program's end", kWineStart)
                                            : "the program's exit status");
    }
    // The strings stored under `key`; any value of another type fails the test.
    Values StoredStrings(const char* key) {
        Values strings;
        for (const auto& [name, value] : Prefix().Values(key)) {
            EXPECT_EQ(value.type, "REG_SZ") << name;
            strings[name] = value.data;
        }
        return strings;
    }
};

// Values other than the defaults in each of the eight, read at start, shown,
// and written back as they were.
TEST_F(WineRegistry, TheEightValuesRoundTripThroughTheUsersKey) {
    const Values values = {{"OnTop", "1"},    {"Interpolate", "1"},   {"Cursor", "1"},
                           {"Left", "130"},   {"Top", "90"},          {"Width", "600"},
                           {"Height", "470"}, {"Magnification", "24"}};
    StoreSettings(values);
    ASSERT_TRUE(Start());
    EXPECT_EQ(OuterRect(), (Rect{130, 90, 130 + 600, 90 + 470})) << "the outer bounds";
    QuitByEscape();
    EXPECT_EQ(StoredStrings(kUserKey), values);
}

// Wrong or missing texts are read as the program's rules say and saved back in
// their corrected form.
TEST_F(WineRegistry, TextsThatAreNoValuesAreSavedBackCorrected) {
    StoreSettings({{"OnTop", "yes"},  // a flag is set only by exactly "1"
                   {"Left", "+140"},
                   {"Top", "100"},
                   {"Magnification", "7"}});  // no zoom code: x3
    ASSERT_TRUE(Start());
    QuitByEscape();
    const Values saved = StoredStrings(kUserKey);
    EXPECT_EQ(saved.at("OnTop"), "0");
    EXPECT_EQ(saved.at("Left"), "140");
    EXPECT_EQ(saved.at("Top"), "100");
    EXPECT_EQ(saved.at("Magnification"), "6");
    EXPECT_EQ(saved.at("Width"), "544") << "the designed outer size when none is stored";
    EXPECT_EQ(saved.at("Height"), "429");
}

TEST_F(WineRegistry, TheOlderMachineKeyIsReadUntilTheFirstSave) {
    const Values older = {{"OnTop", "0"},    {"Interpolate", "1"},   {"Cursor", "0"},
                          {"Left", "150"},   {"Top", "120"},         {"Width", "520"},
                          {"Height", "410"}, {"Magnification", "12"}};
    StoreSettings(older, kMachineKey);
    ASSERT_TRUE(Start());
    EXPECT_EQ(OuterRect().left, 150) << "placed as the machine's key says";
    QuitByEscape();
    EXPECT_EQ(StoredStrings(kUserKey), older) << "the first save writes the user's key";
    EXPECT_EQ(StoredStrings(kMachineKey), older) << "and leaves the machine's key alone";

    // From now on the user's key counts, whatever the machine's says.
    Prefix().AddValue(kMachineKey, "Left", {"REG_SZ", "400"});
    Prefix().AddValue(kUserKey, "Left", {"REG_SZ", "160"});
    ASSERT_TRUE(Start());
    EXPECT_EQ(OuterRect().left, 160);
}

// A value that is no string is named in an error box titled "Vistrel"; once it
// is answered the window opens with the values read before that one and the
// defaults after it, and the next save writes strings over it.
TEST_F(WineRegistry, AValueOfAnotherTypeIsReportedAndStartUpGoesOn) {
    struct Case {
        const char* key;
        const char* name;  // the value stored as a number
        int left;          // where the window opens, and is saved
        int top;
    } const cases[] = {
        // Left and Top come before Width and are read; Height and Magnification,
        // after it, are not.
        {kUserKey, "Width", 170, 110},
        // In the older key, the first value already: nothing is read.
        {kMachineKey, "OnTop", 338, 138},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.name);
        Begin();
        StoreSettings({{"Left", "170"},
                       {"Top", "110"},
                       {"Width", "600"},
                       {"Height", "470"},
                       {"Magnification", "18"}},
                      c.key);
        Prefix().AddValue(c.key, c.name, {"REG_DWORD", "1"});
        Launch();
        std::vector<XWindow> titled;
        ASSERT_TRUE(testing::WaitFor([&] { return !(titled = x_->FindWindows("Vistrel")).empty(); },
                                     kWineStart))
            << testing::NeverCame("a window titled Vistrel", kWineStart);
        ASSERT_EQ(titled.size(), 1u) << "the box comes before the window";
        const XWindow box = titled[0];
        const std::string text = "Invalid data type for '" + std::string(c.name) + "'.";
        // The box's text is no X property; a Qt message box copies its title
        // and text to the clipboard on Ctrl+C, again if a press came before the
        // box was ready for it.
        ClearClipboard();
        x_->Focus(box);
        EXPECT_TRUE(testing::WaitFor(
            [&] {
                x_->PressKey("c", {"Control_L"});
                return testing::WaitFor(
                    [&] { return ClipboardOutput("UTF8_STRING").find(text) != std::string::npos; },
                    5s);
            },
            kWineReaction))
            << testing::NeverCame("the box's text on the clipboard", kWineReaction) << ": " << text;
        x_->PressKey("Return");
        ASSERT_TRUE(AwaitWindow(box)) << "the window opens after the box";
        EXPECT_EQ(OuterRect().left, c.left);
        QuitByEscape();
        const Values saved = StoredStrings(kUserKey);
        EXPECT_EQ(saved.size(), 8u);
        EXPECT_EQ(saved.at("Left"), std::to_string(c.left));
        EXPECT_EQ(saved.at("Top"), std::to_string(c.top));
        EXPECT_EQ(saved.at("Width"), "544") << "the default, whatever was stored";
        EXPECT_EQ(saved.at("Height"), "429");
        EXPECT_EQ(saved.at("Magnification"), "6");
        End();
    }
}

}  // namespace
}  // namespace vistrel::e2e
