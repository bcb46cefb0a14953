// The settings file's text: how a raw value decodes (escapes, quotes, lists and
// typed values, as QSettings reads them), and how the lines are kept and
// rewritten.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "settings/ini_text.h"

namespace vistrel {
namespace {

// Each case is checked twice. DecodeIniValue must give the expected kind and text. For Text cases
// only, QSettings must then read the same string back from a real file, while Nothing and Other
// cases stop after the decode check.
TEST(IniValue, DecodesAsQSettingsReads) {
    const struct {
        const char* raw;
        IniValue::Kind kind;
        std::string text;
    } cases[] = {
        {"12", IniValue::Text, "12"},
        {"", IniValue::Text, ""},
        {"\"a, b\"", IniValue::Text, "a, b"},  // quoted: a comma is text
        {"a, b", IniValue::Other, ""},         // a list
        {"x ; a comment", IniValue::Text, "x"},
        {"1\t;", IniValue::Text, "1"},
        {"\"x \" ;", IniValue::Text, "x "},
        {"\"x ; no comment\"", IniValue::Text, "x ; no comment"},
        {"\\t\\n\\r\\\\\\\"", IniValue::Text, "\t\n\r\\\""},
        {"\\x41\\x4a", IniValue::Text, "AJ"},
        {"\\101\\60", IniValue::Text, "A0"},  // octal, up to three digits
        {"@@12", IniValue::Text, "@12"},      // an escaped at sign
        {"@String(12)", IniValue::Text, "12"},
        {"@Invalid()", IniValue::Nothing, ""},
        {"@ByteArray(12)", IniValue::Other, ""},
        {"@Variant(\\0\\0\\0\\x2\\0\\0\\0\\f)", IniValue::Other, ""},
        {"@Point(1 2)", IniValue::Other, ""},
        {"@Rect(0 0 5 5)", IniValue::Other, ""},
        {"@Size(5 5)", IniValue::Other, ""},
        {"@DateTime(x)", IniValue::Other, ""},
        {"@Other(1)", IniValue::Text, "@Other(1)"},  // an unknown type is text
    };
    // One temporary folder serves every case. Each Text case rewrites case.ini in it, so the
    // reference read never sees an earlier case's value.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const IniValue v = DecodeIniValue(c.raw);
        EXPECT_EQ(v.kind, c.kind) << c.raw;
        EXPECT_EQ(v.text, c.text) << c.raw;
        if (c.kind != IniValue::Text) continue;
        // QSettings, whose files we read and write, reads the same string.
        const std::string path = dir.filePath("case.ini").toStdString();
        // Binary mode and truncation put the raw bytes after "k=" exactly as listed, with tabs and
        // backslashes untouched, and drop the previous case's text. This makes the value key "k"
        // in General for QSettings.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "[General]\nk=" << c.raw << "\n";
        QSettings reference(QString::fromStdString(path), QSettings::IniFormat);
        EXPECT_EQ(reference.value("k").toString().toStdString(), c.text) << c.raw;
    }
}

// Each case builds a fresh IniText from its own before text and sets one key. The whole rewritten
// text is then compared, so every line other than the key's lines must come through unchanged,
// including comments, blank lines, other sections and section-name casing.
TEST(IniText, KeepsWhatItDoesNotWrite) {
    const struct {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* raw;
        const char* after;
    } cases[] = {
        {"a new file", "", "General", "Left", "5", "[General]\nLeft=5\n"},
        {"a key changed in place, comments and blanks kept", "; mine\n[General]\nLeft=1\n\nTop=2\n",
         "General", "Left", "7", "; mine\n[General]\nLeft=7\n\nTop=2\n"},
        {"a new key at the end of its section", "[General]\nLeft=1\n\n[Other]\nx=1\n", "General",
         "Top", "3", "[General]\nLeft=1\nTop=3\n\n[Other]\nx=1\n"},
        {"a new section first, a blank line before the rest", "[Other]\nx=1\n", "ScreenCast",
         "RestoreToken", "ab", "[ScreenCast]\nRestoreToken=ab\n\n[Other]\nx=1\n"},
        {"section names without regard to case", "[general]\nLeft=1\n", "General", "Left", "2",
         "[general]\nLeft=2\n"},
        {"keys before any section are General's", "Left=1\n", "General", "Left", "2", "Left=2\n"},
        {"every line of a repeated key", "[General]\nLeft=1\nLeft=2\n", "General", "Left", "3",
         "[General]\nLeft=3\nLeft=3\n"},
        {"CRLF line ends read, written as LF", "[General]\r\nLeft=1\r\n", "General", "Left", "2",
         "[General]\nLeft=2\n"},
    };
    for (const auto& c : cases) {
        IniText ini(c.before);
        ini.Set(c.section, c.key, c.raw);
        EXPECT_EQ(ini.Text(), c.after) << c.what;
        // Raw must return what Set just stored, even where the lookup name differs in case from
        // the file's section or the key sits before any section header.
        EXPECT_EQ(ini.Raw(c.section, c.key), std::optional<std::string>(c.raw)) << c.what;
    }
}

// Raw takes the last line of a repeated key. In General, "Left = 1 " and then "Left=2" give "2". A
// key with the same name in another section does not count, and the section lookup ignores case,
// so "other" finds [Other]'s "3". A key present nowhere in the section gives nullopt rather than
// empty text.
TEST(IniText, TheLastLineOfAKeyWins) {
    const IniText ini("[General]\nLeft = 1 \nLeft=2\n[Other]\nLeft=3\n");
    EXPECT_EQ(ini.Raw("General", "Left"), std::optional<std::string>("2"));
    EXPECT_EQ(ini.Raw("other", "Left"), std::optional<std::string>("3"));
    EXPECT_EQ(ini.Raw("General", "Top"), std::nullopt);
    EXPECT_EQ(IniText("[General]\n Left = 1 \n").Raw("General", "Left"),
              std::optional<std::string>("1"))
        << "blanks around key and value are no part of them";
}

}  // namespace
}  // namespace vistrel
